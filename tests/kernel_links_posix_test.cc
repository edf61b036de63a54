// The kernel's own links (/dev/stdout, /dev/fd/N, /proc/self/fd/N) lead to
// the open stream they stand for, not to where their text points: a
// configuration from a pipe is read, a screen named /dev/stdout is written
// into the run's standard output, whatever that is, and never replaced.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "account_runs.h"
#include "gtest/gtest.h"
#include "process_support.h"
#include "support.h"

namespace brivalto {
namespace {

using testing::ProcessOptions;
using testing::ProcessResult;
using testing::read_file;

bool has_kernel_links() {
  struct stat st;
  return ::lstat("/proc/self/fd", &st) == 0 && ::lstat("/dev/stdout", &st) == 0 &&
         S_ISLNK(st.st_mode);
}

class KernelLinks : public ::testing::Test {
 public:
  void SetUp() override {
    if (!has_kernel_links()) GTEST_SKIP() << "no /proc/self/fd and /dev/stdout link here";
    box.configure();
  }
  // The whole command line, as a shell would start it.
  std::string command(const std::string& arguments) {
    std::string line = "exec";
    for (const std::string& word : testing::tool_command()) line += " '" + word + "'";
    return line + " " + arguments;
  }
  // The screen a run to a file writes, for comparing.
  std::string screen_written() {
    EXPECT_EQ(testing::run_tool({"-c", box.config}).status, 0);
    return read_file(box.outbound_screen);
  }

  testing::TempDir dir;
  testing::Mailbox box{dir};
};

TEST_F(KernelLinks, AConfigurationFromAPipeIsRead) {
  if (::access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no /bin/bash for <(...)";
  const std::string expected = screen_written();
  ASSERT_EQ(::unlink(box.outbound_screen.c_str()), 0);
  for (const std::string& form : {"<(cat '" + box.config + "')", std::string("/dev/stdin")}) {
    ProcessOptions options;
    if (form == "/dev/stdin") options.stdin_path = box.config;
    ProcessResult result =
        testing::run_program({"/bin/bash", "-c", command("-c " + form)}, options);
    EXPECT_EQ(result.status, 0) << form << "\n" << result.out << result.err;
    EXPECT_NE(result.out.find("Fertig"), std::string::npos) << form;
    EXPECT_EQ(read_file(box.outbound_screen), expected) << form;
    ::unlink(box.outbound_screen.c_str());
  }
}

TEST_F(KernelLinks, AScreenOnStandardOutputIsWrittenIntoItsStream) {
  const std::string expected = screen_written();
  for (const std::string name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
    box.configure("outbound " + name + "\r\n");
    // A pipe, a file and a terminal, as the run was given them.
    ProcessResult piped = testing::run_tool({"-c", box.config});
    EXPECT_EQ(piped.status, 0) << name << "\n" << piped.err;
    EXPECT_NE(piped.out.find(expected), std::string::npos) << name;

    const std::string file = dir / "stdout.txt";
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
    ASSERT_GE(fd, 0);
    ProcessOptions into_file;
    into_file.stdout_fd = fd;
    ProcessResult to_file = testing::run_tool({"-c", box.config}, into_file);
    ::close(fd);
    EXPECT_EQ(to_file.status, 0) << name << "\n" << to_file.err;
    const std::string written = read_file(file);
    // Into the stream, after the lines before it: not over them.
    EXPECT_EQ(written.find("   Verwende Konfigurationsfile"), 0u) << name;
    EXPECT_NE(written.find(expected), std::string::npos) << name;
    EXPECT_NE(written.find("Fertig"), std::string::npos) << name;

    ProcessOptions terminal;
    terminal.stdout_on_terminal = true;
    ProcessResult on_terminal = testing::RunningTool({"-c", box.config}, terminal).wait(60);
    EXPECT_EQ(on_terminal.status, 0) << name << "\n" << on_terminal.err;
    EXPECT_NE(on_terminal.out.find("\x1b[2J"), std::string::npos) << name;
  }
  struct stat st;
  ASSERT_EQ(::lstat("/dev/stdout", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "/dev/stdout was replaced";
  EXPECT_TRUE(testing::temporaries_in("/dev", "stdout").empty());
}

// Standard input open for reading only, as from a file or the null device:
// a screen named /dev/stdin is refused when it is opened, with the reason
// that the stream cannot be written, and the file behind it is untouched.
TEST_F(KernelLinks, AScreenOnAStandardInputOpenForReadingIsRefusedAtOpening) {
  box.configure("outbound /dev/stdin\r\n");
  const std::string input = dir / "input.txt";
  testing::write_file(input, "Eingabe\n");
  for (const std::string& from : {input, std::string("/dev/null")}) {
    ProcessOptions options;
    options.stdin_path = from;
    ProcessResult r = testing::run_tool({"-c", box.config}, options);
    EXPECT_EQ(r.status, 3) << from;
    EXPECT_TRUE(
        r.out.ends_with("\x99"
                        "ffne:    /dev/stdin\r\n!!! Kann Datei /dev/stdin nicht \x94"
                        "ffnen\r\nSchlie\xe1"
                        "e: " +
                        box.outbound_his + "\r\n"))
        << from << "\n"
        << r.out;
    EXPECT_EQ(r.err,
              "   Grund: Der Datenstrom ist nur zum Lesen offen, wie meist die Standardeingabe\r\n")
        << from;
  }
  EXPECT_EQ(read_file(input), "Eingabe\n");
}

// A descriptor the shell opened for appending (10>>log) is written into as
// it is: the log grows by each run's screen and loses nothing.
TEST_F(KernelLinks, AScreenOnADescriptorOpenedForAppendingIsAppended) {
  // Only bash takes a descriptor of two digits; sh reads "10" as a word.
  if (::access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no /bin/bash";
  const std::string expected = screen_written();
  box.configure("outbound /dev/fd/10\r\n");
  const std::string log = dir / "screens.log";
  testing::write_file(log, "alte Zeile\n");
  for (int run = 1; run <= 2; ++run) {
    ProcessResult r = testing::run_program(
        {"/bin/bash", "-c", command("-c '" + box.config + "' 10>>'" + log + "'")});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
  }
  EXPECT_EQ(read_file(log), "alte Zeile\n" + expected + expected);
}

// Standard output a socket, as a service's is when it logs to the journal:
// a screen on /dev/stdout goes into it with the console lines.
TEST_F(KernelLinks, AScreenOnStandardOutputThatIsASocketIsWrittenIntoIt) {
  const std::string expected = screen_written();
  box.configure("outbound /dev/stdout\r\n");
  int ends[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  ProcessOptions options;
  options.stdout_fd = ends[1];
  testing::RunningTool tool({"-c", box.config}, options);
  ::close(ends[1]);
  std::string received;
  char buffer[4096];
  for (ssize_t n; (n = ::recv(ends[0], buffer, sizeof buffer, 0)) > 0;)
    received.append(buffer, static_cast<std::size_t>(n));
  ::close(ends[0]);
  ProcessResult r = tool.wait(60);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(received.find(expected), std::string::npos) << received;
  EXPECT_TRUE(received.ends_with("Fertig\r\n"));
}

// A configuration reached through a kernel link or a FIFO is judged by what
// it stands for, as by its name; refused, it is never to be copied from
// there, as what such a name shows is another account's to give.
class KernelLinkTrust : public ::testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(Runs, KernelLinkTrust, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& run) {
                           return run.param ? "AsRoot" : "AsAccount";
                         });

TEST_P(KernelLinkTrust, ARefusedOneIsNeverToBeCopiedFromThere) {
  if (!has_kernel_links()) GTEST_SKIP() << "no /proc/self/fd and /dev/stdout link here";
  if (::access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no /bin/bash to open descriptor 3";
  testing::RunBox probe(GetParam());
  if (!probe.skip.empty()) GTEST_SKIP() << probe.skip;
  const bool root = ::geteuid() == 0;
  const bool private_group = testing::is_private_group(probe.user, probe.group);
  const std::string place = GetParam() ? "/etc/brivalto.cfg" : "~/brivalto.cfg";
  const std::string untrusted =
      "   Grund: Die Konfiguration kann ein anderes Konto als root und dieses \x84"
      "ndern, so wird sie nicht befolgt: ";
  const std::string write_anew =
      "   Hinweis: Die Konfiguration als Datei an einen Ort schreiben, den nur root und dieses "
      "Konto \x84"
      "ndern k\x94"
      "nnen, etwa " +
      place + ", dann brivalto -c " + place + "\r\n";
  struct Case {
    const char* what;
    bool applies;
    // Makes the file the run is given; its owner, mode and kind.
    std::function<void(const std::string& file)> make;
    std::string name;  // the run's -c, "" for the file's own name
    int status;
    std::string reason;  // the reason line, once "%s" is the file as named
    std::string hint;    // the whole hint, "" for none to compare
  };
  auto owned = [](unsigned owner, unsigned group, mode_t mode) {
    return [=](const std::string& file) {
      ASSERT_EQ(::chown(file.c_str(), owner, group), 0);
      ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    };
  };
  const unsigned other = testing::kOtherAccount;
  const std::string theirs = untrusted + "die Datei %s geh\x94rt " + testing::account_words(other);
  const std::vector<Case> cases = {
      {"another account's file through /dev/fd/3", root, owned(other, other, 0644), "/dev/fd/3", 1,
       theirs, write_anew},
      {"another account's file through /proc/self/fd/3", root, owned(other, other, 0644),
       "/proc/self/fd/3", 1, theirs, write_anew},
      {"another account's FIFO", root,
       [](const std::string& file) {
         std::filesystem::remove(file);
         ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
         ASSERT_EQ(::chown(file.c_str(), testing::kOtherAccount, testing::kOtherAccount), 0);
       },
       "", 1, theirs, write_anew},
      {"the run's own file everyone may write, through /dev/fd/3", private_group,
       owned(probe.user, probe.group, 0666), "/dev/fd/3", 1,
       untrusted + "jedes Konto darf die Datei %s \x84ndern", ""},
      {"the run's own file with an ACL entry for another account, through /dev/fd/3",
       testing::acl_missing(probe.home).empty(),
       [&](const std::string& file) {
         owned(probe.user, probe.group, 0644)(file);
         ASSERT_EQ(testing::setfacl({"-m", "u:" + std::to_string(other) + ":rw", file}), "");
       },
       "/dev/fd/3", 1,
       untrusted + "das Konto " + testing::account_words(other) + " durch den ACL-Eintrag user:" +
           testing::first_word(testing::account_words(other)) + " darf die Datei %s \x84ndern",
       ""},
      {"the run's own file its private group may write, through /dev/fd/3", private_group,
       owned(probe.user, probe.group, 0664), "/dev/fd/3", 0, "", ""},
  };
  for (const Case& c : cases) {
    if (!c.applies) {
      std::cout << "[   NOTE   ] not tried: " << c.what
                << (root ? " (the run's group is no private one)" : " (needs root)") << "\n";
      continue;
    }
    testing::RunBox box(GetParam());
    const std::string file = box.home + "/given.cfg";
    testing::write_file(file, box.configuration(box.mailer));
    ASSERT_NO_FATAL_FAILURE(c.make(file)) << c.what;
    std::string line = "exec 3<'" + file + "' &&";
    if (c.name.empty()) line = "exec";
    for (const std::string& word :
         testing::built_program_command(testing::tool_executable(box.options())))
      line += " '" + word + "'";
    line += " -c " + (c.name.empty() ? file : c.name);
    const ProcessResult result = testing::run_program({"/bin/bash", "-c", line}, box.options(), 60);
    EXPECT_EQ(result.status, c.status) << c.what << "\n" << result.out << result.err;
    if (!c.reason.empty()) {
      std::string reason = c.reason;
      const std::string named =
          c.name.empty() ? file : "/proc/self/fd/3";  // the kernel's own name of /dev/fd
      reason.replace(reason.find("%s"), 2, named);
      EXPECT_NE(result.err.find(reason + "\r\n"), std::string::npos)
          << c.what << "\nwanted: " << reason << "\n   got: " << result.err;
    }
    if (!c.hint.empty()) {
      EXPECT_NE(result.err.find(c.hint), std::string::npos) << c.what << "\n" << result.err;
    }
    // No hint copies from where the run was given the configuration.
    for (std::size_t at = result.err.find("   Hinweis: "); at != std::string::npos;
         at = result.err.find("   Hinweis: ", at + 1)) {
      const std::string hint = result.err.substr(at, result.err.find("\r\n", at) - at);
      const bool kernel =
          hint.find("/proc/") != std::string::npos || hint.find("/dev/fd") != std::string::npos;
      const bool copy =
          hint.find("install ") != std::string::npos || hint.find("cp ") != std::string::npos;
      const bool source = kernel || (c.name.empty() && hint.find(file) != std::string::npos);
      EXPECT_FALSE(source && copy) << c.what << ": " << hint;
    }
    if (c.status == 0) {
      EXPECT_EQ(result.err, "") << c.what;
      EXPECT_NE(box.take_screens(), std::string(2, '\0')) << c.what << ": no screens";
    } else {
      EXPECT_EQ(testing::list_dir(box.screens), std::vector<std::string>{}) << c.what;
    }
  }
}

// The descriptor of another account's process, named through its folder in
// /proc, which that account owns: a copy of what it shows is no mend.
TEST(AnotherProcess, ItsDescriptorIsNeverToBeCopiedFromThere) {
  if (!has_kernel_links()) GTEST_SKIP() << "no /proc/self/fd and /dev/stdout link here";
  if (::geteuid() != 0) GTEST_SKIP() << "needs root: the process is another account's";
  if (::access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no /bin/bash to open descriptor 3";
  testing::RunBox box(true);
  ASSERT_EQ(box.skip, "");
  ASSERT_EQ(::chmod(box.root_folder.c_str(), 0755), 0);
  if (!testing::reachable_by_others(box.root_folder))
    GTEST_SKIP() << "user nobody cannot reach " << box.root_folder
                 << ": a folder above it is closed to others (set TMPDIR elsewhere)";
  const std::string file = box.home + "/given.cfg";
  testing::write_file(file, box.configuration(box.mailer));
  ASSERT_EQ(::chown(file.c_str(), testing::kOtherAccount, testing::kOtherAccount), 0);
  ProcessOptions as_other;
  as_other.unprivileged = true;
  testing::RunningProcess holder(
      {"/bin/bash", "-c", "exec 3<'" + file + "' && echo ready && exec sleep 60"}, as_other);
  // Its descriptor is open once it is the other account's sleep.
  const std::string descriptor = "/proc/" + std::to_string(holder.pid()) + "/fd/3";
  bool ready = false;
  for (int tries = 0; tries < 2000 && !ready; ++tries) {
    struct stat st;
    char target[4096];
    const ssize_t n = ::readlink(descriptor.c_str(), target, sizeof target);
    ready = n > 0 && std::string(target, static_cast<std::size_t>(n)) == file &&
            ::stat(("/proc/" + std::to_string(holder.pid())).c_str(), &st) == 0 &&
            st.st_uid == testing::kOtherAccount;
    if (!ready) ::usleep(5000);
  }
  ASSERT_TRUE(ready) << descriptor << " never held " << file;
  const ProcessResult result = box.run({"-c", descriptor}, box.root_folder);
  holder.kill();
  holder.wait(10);
  EXPECT_EQ(result.status, 1) << result.out << result.err;
  EXPECT_NE(result.err.find("   Hinweis: Die Konfiguration als Datei an einen Ort schreiben, den "
                            "nur root und dieses Konto \x84"
                            "ndern k\x94"
                            "nnen, etwa /etc/brivalto.cfg, dann brivalto -c /etc/brivalto.cfg\r\n"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(result.err.find("install"), std::string::npos) << result.err;
  EXPECT_EQ(testing::list_dir(box.screens), std::vector<std::string>{});
}

}  // namespace
}  // namespace brivalto
