// The rules of replacing a file on the real file system, one table per rule
// with each system's spellings: how a screen may be named, which paths are
// refused, read-only screens, devices, pipes and the leftovers of killed
// runs. What only one system has is in replacing_file_posix_test.cc and
// platform/file_system_win32_test.cc.
#ifdef _WIN32
#include "platform/windows_preamble_win32.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "files/replacing_file.h"
#include "gtest/gtest.h"
#include "platform/file_system.h"
#include "process_support.h"
#include "support.h"

namespace brivalto::files {
namespace {

using platform::Failure;
using platform::FileFailure;
using platform::FileKind;

using brivalto::testing::exists;
using brivalto::testing::InDirectory;
using brivalto::testing::list_dir;
using brivalto::testing::read_file;
using brivalto::testing::replace;
using brivalto::testing::TempDir;
using brivalto::testing::write_file;

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// Every file under `root`, as paths relative to it with '/'.
std::set<std::string> files_under(const std::string& root) {
  std::set<std::string> files;
  std::error_code not_told;  // links are files here, even a loop
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    if (!std::filesystem::is_directory(entry.symlink_status(not_told)))
      files.insert(entry.path().lexically_relative(root).generic_string());
  return files;
}

// `check` run as a user for whom permissions count: on POSIX, root runs it
// in a child as user 65534; true when it returned true.
bool as_ordinary_user(const std::function<bool()>& check) {
#ifdef _WIN32
  return check();
#else
  return brivalto::testing::run_in_child([&] {
           if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 2;
           return check() ? 0 : 1;
         }) == 0;
#endif
}

void make_read_only(const std::string& path) {
#ifdef _WIN32
  ASSERT_TRUE(
      ::SetFileAttributesW(std::filesystem::path(path).wstring().c_str(), FILE_ATTRIBUTE_READONLY));
#else
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
#endif
}

// Each spelling of a screen, run three times: made, replaced, replaced.
// Under wine ReplaceFileW once took the folder by cutting at the last
// backslash and failed on every name without one.
TEST(ReplacingFile, EverySpellingOfAScreenIsMadeAndReplacedAgain) {
  TempDir dir;
  for (const char* folder : {"work", "work/in", "x"})
    std::filesystem::create_directory(dir / folder);
  const std::string absolute = dir.path();
  std::string forward = absolute;
  std::replace(forward.begin(), forward.end(), '\\', '/');
  struct Case {
    std::string spelling;  // relative to dir/work
    std::string file;      // where it lands, relative to dir
  };
  std::vector<Case> cases = {
      {"bare.ans", "work/bare.ans"},
      {"./dot.ans", "work/dot.ans"},
      {"in/sub.ans", "work/in/sub.ans"},
      {"../x/up.ans", "x/up.ans"},
      {forward + "/x/absolute.ans", "x/absolute.ans"},
  };
  if (kWindows) {
    std::string backward = absolute;
    std::replace(backward.begin(), backward.end(), '/', '\\');
    ASSERT_EQ(backward[1], ':') << "a drive letter path";
    cases.push_back({".\\dot-back.ans", "work/dot-back.ans"});
    cases.push_back({"in\\sub-back.ans", "work/in/sub-back.ans"});
    cases.push_back({"..\\x\\up-back.ans", "x/up-back.ans"});
    cases.push_back({backward + "\\x\\drive.ans", "x/drive.ans"});
    cases.push_back(
        {backward.substr(0, 2) + forward.substr(2) + "/x/drive-slash.ans", "x/drive-slash.ans"});
    cases.push_back({backward.substr(2) + "\\x\\root.ans", "x/root.ans"});
  }
  InDirectory in(dir / "work");
  std::set<std::string> made;
  for (const Case& c : cases) {
    for (const char* content : {"eins", "zwei", "drei"}) {
      RunFiles file_run(platform::system_file_system());
      ReplacingFile file(file_run);
      ASSERT_TRUE(file.open(c.spelling))
          << c.spelling << ": " << static_cast<int>(file.failure().why);
      file.write(content);
      EXPECT_TRUE(file.commit()) << c.spelling << " " << content << ": "
                                 << static_cast<int>(file.failure().why);
      EXPECT_EQ(read_file(dir / c.file), content) << c.spelling;
    }
    made.insert(c.file);
    // Nothing else anywhere: no temporary file, nothing a system call made.
    EXPECT_EQ(files_under(dir.path()), made) << c.spelling;
  }
}

// The names a system's files cannot take, and the ones it changes: Windows
// drops a trailing blank or dot, which POSIX keeps.
TEST(ReplacingFile, NamesAreTakenAsTheSystemTakesThem) {
  struct Case {
    std::string name;
    std::string posix;    // the file made there
    std::string windows;  // the file made there; empty: refused as an invalid name
  };
  const Case cases[] = {
      {"frage?.ans", "frage?.ans", ""},
      {"stern*.ans", "stern*.ans", ""},
      {"klein<.ans", "klein<.ans", ""},
      {"gross>.ans", "gross>.ans", ""},
      {"strich|.ans", "strich|.ans", ""},
      {"zitat\".ans", "zitat\".ans", ""},
      {"tab\t.ans", "tab\t.ans", ""},
      {"ctl\x01.ans", "ctl\x01.ans", ""},
      {"s.ans:strom", "s.ans:strom", ""},
      {"leer.ans ", "leer.ans ", "leer.ans"},
      {"punkt.ans.", "punkt.ans.", "punkt.ans"},
      {"beides.ans. .", "beides.ans. .", "beides.ans"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string& expected = kWindows ? c.windows : c.posix;
    // A killed run's leftover of the file the name makes: the same screen.
    const std::string leftover =
        brivalto::testing::temporary_name(expected, "0123456789abcdef01234567");
    if (!expected.empty()) write_file(dir / leftover, "halb");
    for (const char* content : {"eins", "zwei"}) {
      RunFiles file_run(platform::system_file_system());
      ReplacingFile file(file_run);
      bool opened = file.open(dir / c.name);
      EXPECT_EQ(opened, !expected.empty()) << c.name;
      if (!opened) {
        EXPECT_EQ(file.failure().why, Failure::kInvalidName) << c.name;
        continue;
      }
      file.write(content);
      EXPECT_TRUE(file.commit()) << c.name;
      EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{expected}) << c.name;
      EXPECT_EQ(read_file(dir / expected), content) << c.name;
    }
    if (expected.empty()) {
      EXPECT_TRUE(list_dir(dir.path()).empty()) << c.name;
    }
  }
}

TEST(ReplacingFile, RefusedPathsOfTheDiskWriteNothing) {
  TempDir dir;
  write_file(dir / "plain", "x");
  std::filesystem::create_directory(dir / "sub");
  std::filesystem::create_directory(dir / "fd");
  const std::string history = dir / "fd/outbound.his";
  write_file(history, "mailer");
  std::filesystem::create_hard_link(history, dir / "hard.ans");
  // inbound.his is not there yet: the mailer makes it with its first call.
  const std::vector<std::string> mailer = {history, dir / "fd/inbound.his"};
  struct Case {
    std::string path;
    Failure why;
    std::string part = "";  // the part of the path at fault
  };
  // The rules of every file system are in replacing_rules_test.cc; these
  // are the disk's and each system's own.
  std::vector<Case> cases = {
      {dir / "hard.ans", Failure::kScreenIsMailerFile},
  };
#ifdef _WIN32
  std::string upper = history;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
  std::string backslashes = history;
  std::replace(backslashes.begin(), backslashes.end(), '/', '\\');
  const std::vector<Case> windows = {
      {upper, Failure::kScreenIsMailerFile},
      {backslashes, Failure::kScreenIsMailerFile},
      {"\\\\?\\" + backslashes, Failure::kScreenIsMailerFile},
      {history + ".", Failure::kScreenIsMailerFile},  // Windows drops trailing dots and blanks
      {history + " ", Failure::kScreenIsMailerFile},
      {dir / "FD/INBOUND.HIS", Failure::kScreenIsMailerFile},
      {dir / "fd/inbound.his. ", Failure::kScreenIsMailerFile},
      {dir / "plain:stream", Failure::kInvalidName},
      {dir / "new.ans:stream", Failure::kInvalidName},
      {dir / "missing\\s.ans", Failure::kNotFound, dir / "missing"},
      {dir / "plain\\s.ans", Failure::kNotADirectory, dir / "plain"},
  };
  cases.insert(cases.end(), windows.begin(), windows.end());
#else
  // A link's own target ending in a separator, and a drive letter, which
  // is a name like any other here.
  ASSERT_EQ(::symlink("sub/", (dir / "to-folder.ans").c_str()), 0);
  const std::vector<Case> posix = {
      {dir / "to-folder.ans", Failure::kNoName},
      {"x:/s.ans", Failure::kNotFound, "x:"},
  };
  cases.insert(cases.end(), posix.begin(), posix.end());
#endif
  const std::set<std::string> before = files_under(dir.path());
  for (const Case& c : cases) {
    RunFiles run(platform::system_file_system());
    for (const std::string& path : mailer) run.never_write(path, Failure::kScreenIsMailerFile);
    ReplacingFile file(run);
    EXPECT_FALSE(file.open(c.path)) << c.path;
    EXPECT_EQ(file.failure().why, c.why) << c.path;
    EXPECT_EQ(file.failure().part, c.part) << c.path;
  }
  EXPECT_EQ(files_under(dir.path()), before);
  EXPECT_EQ(read_file(history), "mailer");
  // Other files beside them are screens like any other.
  EXPECT_TRUE(replace(dir / "fd/outbound.ans", "neu", mailer));
  EXPECT_EQ(list_dir(dir / "fd"), (std::vector<std::string>{"outbound.ans", "outbound.his"}));
}

TEST(ReplacingFile, ReadOnlyScreenIsNotReplaced) {
  TempDir dir;
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  write_file(dir / "s.ans", "alt");
  make_read_only(dir / "s.ans");
  const std::string screen = dir / "s.ans";
  EXPECT_TRUE(as_ordinary_user([&] {
    RunFiles file_run(platform::system_file_system());
    ReplacingFile file(file_run);
    return !file.open(screen) && file.failure().why == Failure::kAccessDenied;
  })) << "a read-only screen was opened for replacing";
  EXPECT_EQ(read_file(screen), "alt");
  EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"s.ans"});
  std::filesystem::permissions(screen, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
}

TEST(ReplacingFile, DevicesAreWrittenDirectly) {
  struct Case {
    std::string path;
    bool written;
  };
  std::vector<Case> cases;
  if (kWindows) {
    cases = {{"NUL", true}, {"nul", true}, {"\\\\.\\NUL", true}};
  } else {
    cases = {{"/dev/null", true}};
    // Every write to /dev/full fails: the failure must be reported.
    if (exists("/dev/full")) cases.push_back({"/dev/full", false});
  }
  for (const Case& c : cases) {
    RunFiles file_run(platform::system_file_system());
    ReplacingFile file(file_run);
    ASSERT_TRUE(file.open(c.path)) << c.path;
    file.write("weg");
    EXPECT_EQ(file.commit(), c.written) << c.path;
  }
}

// A pipe with a reader: a FIFO, or a named pipe on Windows. What was
// written is collected by a thread.
class PipeWithReader {
 public:
  explicit PipeWithReader(const TempDir& dir) {
#ifdef _WIN32
    (void)dir;
    name_ = "\\\\.\\pipe\\brivalto-test-" + std::to_string(::GetCurrentProcessId());
    // A single instance: a second open of the pipe would find it taken.
    server_ = ::CreateNamedPipeA(name_.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                                 4096, 4096, 0, nullptr);
    EXPECT_NE(server_, INVALID_HANDLE_VALUE);
    reader_ = std::thread([this] {
      // The writer may have come and gone before the reader is here; what it
      // wrote is still in the pipe.
      if (!::ConnectNamedPipe(server_, nullptr) && ::GetLastError() != ERROR_PIPE_CONNECTED &&
          ::GetLastError() != ERROR_NO_DATA)
        return;
      char buffer[256];
      DWORD got = 0;
      while (::ReadFile(server_, buffer, sizeof buffer, &got, nullptr) && got > 0)
        received_.append(buffer, got);
    });
#else
    name_ = dir / "s.ans";
    EXPECT_EQ(::mkfifo(name_.c_str(), 0644), 0);
    reader_fd_ = ::open(name_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(reader_fd_, 0);
#endif
  }
  const std::string& name() const { return name_; }
  // What was written, once the writer has closed the pipe.
  std::string received() {
#ifdef _WIN32
    reader_.join();
    ::CloseHandle(server_);
#else
    char buffer[256];
    for (ssize_t n; (n = ::read(reader_fd_, buffer, sizeof buffer)) > 0;)
      received_.append(buffer, static_cast<std::size_t>(n));
    ::close(reader_fd_);
#endif
    return received_;
  }

 private:
  std::string name_;
  std::string received_;
#ifdef _WIN32
  HANDLE server_ = INVALID_HANDLE_VALUE;
  std::thread reader_;
#else
  int reader_fd_ = -1;
#endif
};

// Why opening a pipe that nobody reads failed; on POSIX in a child, so that
// an open waiting for a reader cannot hold up the tests.
Failure open_without_reader(const std::string& pipe) {
#ifdef _WIN32
  RunFiles file_run(platform::system_file_system());
  ReplacingFile file(file_run);
  return file.open(pipe) ? Failure::kNone : file.failure().why;
#else
  const int status = brivalto::testing::run_in_child(
      [&] {
        RunFiles file_run(platform::system_file_system());
        ReplacingFile file(file_run);
        return file.open(pipe) ? 100 : static_cast<int>(file.failure().why);
      },
      30);
  if (status < 0) {
    ADD_FAILURE() << "opening a pipe without a reader waits for one";
    return Failure::kNone;
  }
  return status == 100 ? Failure::kNone : static_cast<Failure>(status);
#endif
}

TEST(ReplacingFile, PipeIsWrittenOnlyWithAReader) {
  TempDir dir;
  const std::string screen = "\x1b[2J\r\nScreen\x1A\r\n";
  {
    PipeWithReader pipe(dir);
    EXPECT_TRUE(replace(pipe.name(), screen));
    EXPECT_EQ(pipe.received(), screen);
  }
  std::string without_reader = dir / "fifo.ans";
#ifdef _WIN32
  without_reader = "\\\\.\\pipe\\brivalto-test-none-" + std::to_string(::GetCurrentProcessId());
#else
  ASSERT_EQ(::mkfifo(without_reader.c_str(), 0644), 0);
#endif
  EXPECT_EQ(open_without_reader(without_reader), Failure::kFifoWithoutReader);
  std::vector<std::string> expected =
      kWindows ? std::vector<std::string>{} : std::vector<std::string>{"fifo.ans", "s.ans"};
  EXPECT_EQ(list_dir(dir.path()), expected);
}

// A run killed outright leaves its temporary file. A later run of the
// screen removes such files, with any hex digits, but none a live run still
// writes, and nothing else of a similar name.
TEST(ReplacingFile, LeftoversOfKilledRunsGoAndOthersStay) {
#if !defined(_WIN32) && !defined(F_OFD_SETLK)
  GTEST_SKIP() << "locks here belong to the process, which never conflicts with itself";
#endif
  TempDir dir;
  const std::string screen = dir / "s.ans";
  write_file(screen, "alt");
  RunFiles live_run(platform::system_file_system());
  ReplacingFile live(live_run);
  ASSERT_TRUE(live.open(screen));
  live.write("live");
  const std::vector<std::string> of_live = list_dir(dir.path());
  ASSERT_EQ(of_live.size(), 2u);

  std::vector<std::string> leftovers, lookalikes;
  for (const auto& [name, leftover, what] : brivalto::testing::leftover_names("s.ans"))
    (leftover ? leftovers : lookalikes).push_back(name);
  // Names in other letter case name the same screen where names compare so.
  const std::string other_case = ".S.Ans.00112233445566778899aabb.tmp";
  (kWindows ? leftovers : lookalikes).push_back(other_case);
  for (const std::string& name : leftovers) write_file(dir / name, "halb geschrieben");
  for (const std::string& name : lookalikes) write_file(dir / name, "fremd");
  const std::string directory = ".s.ans.abcdefabcdefabcdefabcdef.tmp";
  std::filesystem::create_directory(dir / directory);
  write_file(dir / (directory + "/inside"), "fremd");
  lookalikes.push_back(directory);

  ASSERT_TRUE(replace(screen, "neu"));
  std::set<std::string> expected(lookalikes.begin(), lookalikes.end());
  expected.insert(of_live.begin(), of_live.end());
  const std::vector<std::string> names = list_dir(dir.path());
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
  EXPECT_EQ(read_file(dir / (directory + "/inside")), "fremd");

  // The live run completes after it; its screen is the last one.
  EXPECT_TRUE(live.commit());
  EXPECT_EQ(read_file(screen), "live");
  expected.erase(*std::find_if(of_live.begin(), of_live.end(),
                               [](const std::string& n) { return n != "s.ans"; }));
  const std::vector<std::string> after = list_dir(dir.path());
  EXPECT_EQ(std::set<std::string>(after.begin(), after.end()), expected);
}

}  // namespace
}  // namespace brivalto::files
