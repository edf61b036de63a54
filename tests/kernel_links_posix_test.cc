// The kernel's own links (/dev/stdout, /dev/fd/N, /proc/self/fd/N) lead to
// the open stream they stand for, not to where their text points: a
// configuration from a pipe is read, a screen named /dev/stdout is written
// into the run's standard output, whatever that is, and never replaced.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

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

}  // namespace
}  // namespace brivalto
