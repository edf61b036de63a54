// The preview on POSIX: on a terminal as the console text is, and traced,
// to see that it opens no file for writing and makes, removes or renames
// nothing; every file under the mailbox keeps its inode, mode and times.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "console/cp437.h"
#include "gtest/gtest.h"
#include "platform/clock.h"
#include "process_support.h"
#include "support.h"

namespace brivalto {
namespace {

using testing::ProcessOptions;
using testing::ProcessResult;
using testing::run_tool;

// Everything a change to a file or folder changes, to the nanosecond.
using Snapshot = std::map<std::string, std::tuple<ino_t, mode_t, off_t, long long, long long>>;

Snapshot snapshot(const std::string& root) {
  Snapshot seen;
  auto add = [&](const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return;
    seen[path] = {st.st_ino, st.st_mode, st.st_size,
                  st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec,
                  st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec};
  };
  add(root);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    add(entry.path().string());
  return seen;
}

struct Screens {
  ProcessResult preview;
  std::string written;  // what a run wrote to both screens, outgoing first
};

// A preview and a run of the same mailbox on the same day.
Screens preview_and_run(const testing::Mailbox& box, const ProcessOptions& options) {
  Screens s;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int day = platform::local_date_today().day;
    s.preview = testing::RunningPreview({"-c", box.config}, options).wait(60);
    EXPECT_EQ(run_tool({"-c", box.config}).status, 0);
    s.written = testing::read_file(box.outbound_screen) + testing::read_file(box.inbound_screen);
    if (platform::local_date_today().day == day) break;
  }
  return s;
}

TEST(PreviewPosix, OnATerminalTheScreensAreTheConsoleText) {
  testing::TempDir dir;
  testing::Mailbox box(dir);
  struct Case {
    std::string lang;
    bool utf8;
  };
  for (const Case& c : {Case{"C.UTF-8", true}, Case{"C", false}}) {
    ProcessOptions options;
    options.cwd = dir.path();
    options.stdout_on_terminal = true;
    options.environment = {{"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LANG", c.lang}};
    Screens s = preview_and_run(box, options);
    EXPECT_EQ(s.preview.status, 0) << c.lang << ": " << s.preview.err;
    const std::string expected = c.utf8 ? cp437_to_utf8(s.written) : s.written;
    EXPECT_TRUE(s.preview.out == expected) << c.lang;
    // Standard error, a pipe, keeps code page 437.
    EXPECT_NE(s.preview.err.find("weiter zur\x81"
                                 "ck als "),
              std::string::npos)
        << c.lang << ": " << s.preview.err;
    // Without UTF-8 the boxes reach the terminal as code page 437: the last
    // line says so, and how to show them.
    const std::string note =
        "   Hinweis: Die Sprachumgebung ist nicht UTF-8, die Screens kamen also als Codepage 437; "
        "auf einem UTF-8-Terminal zeigt sie richtig: LC_ALL=C.UTF-8 brivalto-vorschau -c " +
        box.config + "\r\n";
    EXPECT_EQ(s.preview.err.ends_with(note), !c.utf8) << c.lang << ": " << s.preview.err;
    EXPECT_EQ(s.preview.err.find("Sprachumgebung") != std::string::npos, !c.utf8) << c.lang;
  }
}

// A preview that shows no screen, its configuration missing, has nothing
// to say about how screens show: no note, on any terminal.
TEST(PreviewPosix, NoWordOnTheLocaleWhenNoScreenWasShown) {
  testing::TempDir dir;
  ProcessOptions options;
  options.cwd = dir.path();
  options.stdout_on_terminal = true;
  options.environment = {{"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LANG", "C"}};
  ProcessResult p = testing::RunningPreview({"-c", dir / "fehlt.cfg"}, options).wait(60);
  EXPECT_EQ(p.status, 1) << p.err;
  EXPECT_EQ(p.out, "");
  EXPECT_NE(p.err.find("Datei nicht gefunden"), std::string::npos) << p.err;
  EXPECT_EQ(p.err.find("Sprachumgebung"), std::string::npos) << p.err;
}

// Standard output no terminal: the bytes are what they should be there,
// whatever the locale, and nothing is said about it.
TEST(PreviewPosix, NoWordOnTheLocaleWhenStandardOutputIsNoTerminal) {
  testing::TempDir dir;
  testing::Mailbox box(dir);
  for (const bool error_on_terminal : {false, true}) {
    ProcessOptions options;
    options.cwd = dir.path();
    options.stderr_on_terminal = error_on_terminal;
    options.environment = {{"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LANG", "C"}};
    ProcessResult p = testing::RunningPreview({"-c", box.config}, options).wait(60);
    EXPECT_EQ(p.status, 0) << p.err;
    EXPECT_EQ(p.err.find("Sprachumgebung"), std::string::npos) << p.err;
  }
}

TEST(PreviewPosix, StandardErrorAloneOnAUtf8Terminal) {
  testing::TempDir dir;
  testing::Mailbox box(dir);
  ProcessOptions options;
  options.cwd = dir.path();
  options.stderr_on_terminal = true;
  options.environment = {{"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LANG", "C.UTF-8"}};
  Screens s = preview_and_run(box, options);
  EXPECT_EQ(s.preview.status, 0);
  EXPECT_TRUE(s.preview.out == s.written) << "standard output, a pipe, gets the screens' bytes";
  EXPECT_NE(s.preview.err.find("weiter zur\xC3\xBC"
                               "ck als "),
            std::string::npos)
      << s.preview.err;
}

// A previous screen, a killed run's leftover and the history files all stay
// as they were, to the inode and the nanosecond.
TEST(PreviewPosix, LeavesEveryFileAsItWas) {
  testing::TempDir dir;
  testing::Mailbox box(dir);
  ASSERT_EQ(run_tool({"-c", box.config}).status, 0);
  const std::string leftover = dir / testing::temporary_name("out.ans", "0123456789abcdef01234567");
  testing::write_file(leftover, "left by a killed run");
  const Snapshot before = snapshot(dir.path());
  ProcessResult p = testing::run_preview({"-c", box.config}, {.cwd = dir.path()});
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_TRUE(snapshot(dir.path()) == before);
  EXPECT_TRUE(testing::exists(leftover)) << "a preview cleans nothing up";
}

// Calls that change a file, a folder or a name.
constexpr char kTraced[] =
    "trace=?open,openat,?openat2,?creat,?rename,renameat,?renameat2,?unlink,unlinkat,?mkdir,"
    "mkdirat,?rmdir,?link,linkat,?symlink,symlinkat,?mknod,mknodat,truncate,ftruncate,?chmod,"
    "fchmod,fchmodat,?chown,fchown,?lchown,fchownat,utimensat,?utimes,?futimesat";

// The calls of a trace that would change a file: any but an open for reading.
std::vector<std::string> writing_calls(const std::string& trace) {
  std::vector<std::string> found;
  std::istringstream lines(trace);
  static const std::regex call(R"(^(?:\d+ +)?([a-z0-9_]+)\((.*)$)");
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (!std::regex_match(line, m, call)) continue;
    const std::string name = m[1];
    const std::string rest = m[2];
    const bool opens = name == "open" || name == "openat" || name == "openat2";
    if (opens && rest.find("O_WRONLY") == std::string::npos &&
        rest.find("O_RDWR") == std::string::npos && rest.find("O_CREAT") == std::string::npos &&
        rest.find("O_TRUNC") == std::string::npos)
      continue;
    found.push_back(line);
  }
  return found;
}

TEST(PreviewPosix, OpensNoFileForWriting) {
  const std::string strace = testing::on_path("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed";
  // Behind an emulator strace sees the emulator's calls too, which open no
  // file for writing either: a trace with any such call fails alike.
  ProcessResult probe =
      testing::run_program({strace, "-f", "-o", "/dev/null", "-e", kTraced, "true"});
  if (probe.status != 0)
    GTEST_SKIP() << "strace cannot trace here (ptrace not permitted?): " << probe.err;

  testing::TempDir dir;
  testing::TempDir traces;
  testing::Mailbox box(dir);
  ProcessOptions options;
  // A sanitized build's leak check cannot run under ptrace.
  options.environment.push_back({"ASAN_OPTIONS", "detect_leaks=0"});
  options.cwd = dir.path();
  auto traced = [&](const std::vector<std::string>& program,
                    const std::vector<std::string>& arguments, const std::string& trace) {
    std::vector<std::string> command = {strace, "-f", "-qq", "-o", trace, "-e", kTraced};
    for (const std::string& word : program) command.push_back(word);
    command.insert(command.end(), arguments.begin(), arguments.end());
    return testing::run_program(command, options);
  };
  // The trace sees what a run changes, so it would see what a preview did.
  ASSERT_EQ(traced(testing::tool_command(), {"-c", box.config}, traces / "run").status, 0);
  EXPECT_NE(writing_calls(testing::read_file(traces / "run")), std::vector<std::string>{});

  ProcessResult p = traced(testing::preview_command(), {"-c", box.config}, traces / "preview");
  ASSERT_EQ(p.status, 0) << p.err;
  const std::string trace = testing::read_file(traces / "preview");
  // The walk opens each folder of a path and then the name in it.
  EXPECT_NE(trace.find("\"outbound.his\", O_RDONLY"), std::string::npos)
      << "the histories were read:\n"
      << trace;
  EXPECT_EQ(writing_calls(trace), std::vector<std::string>{}) << trace;
}

}  // namespace
}  // namespace brivalto
