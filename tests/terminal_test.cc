// The executable on a pseudo-terminal, as an operator sees it.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "process_support.h"
#include "support.h"

namespace brivalto {
namespace {

// Forks the tool with its standard output on the slave side of a pseudo-terminal, gathers what
// comes out of the master side, and checks those bytes under a UTF-8 and a C locale. The tests
// share no state: each makes its own directory and passes it as the child's working directory. A
// status of -1 means that the terminal could not be set up or that the child did not exit
// normally, so a check for 0 covers both.
struct TerminalResult {
  int status = -1;
  std::string out;
};

// Runs brivalto with its standard output on a raw pseudo-terminal, so that
// the bytes read back are the bytes written.
TerminalResult run_on_terminal(const std::vector<std::string>& arguments, const char* lang,
                               const std::string& cwd) {
  TerminalResult result;
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return result;
  std::string slave_name = ::ptsname(master);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    int slave = ::open(slave_name.c_str(), O_RDWR);
    // The statuses 126, 125 and 127 tell a failed open, chdir or exec apart.
    if (slave < 0) ::_exit(126);
    // In the usual mode the terminal would turn "\n" into "\r\n", and a written "\r\n" would come
    // back as "\r\r\n".
    struct termios raw;
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    ::dup2(slave, STDOUT_FILENO);
    ::close(master);
    if (::chdir(cwd.c_str()) != 0) ::_exit(125);
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_CTYPE");
    ::setenv("LANG", lang, 1);
    std::vector<std::string> command = testing::tool_command();
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of command, which must stay unchanged until execv.
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  // Read until the child has ended and the terminal is drained.
  for (;;) {
    struct pollfd p = {master, POLLIN, 0};
    // The timeout lets the loop get round to waitpid while the child is silent.
    int ready = ::poll(&p, 1, 200);
    if (ready > 0 && (p.revents & POLLIN)) {
      char buffer[4096];
      ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n > 0) {
        result.out.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
    }
    int status = 0;
    // WNOHANG returns 0 while the child runs. Once it returns pid the child is reaped, so this
    // branch must leave the loop.
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      // Take what is still buffered.
      for (;;) {
        struct pollfd q = {master, POLLIN, 0};
        if (::poll(&q, 1, 50) <= 0 || !(q.revents & POLLIN)) break;
        char buffer[4096];
        ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        result.out.append(buffer, static_cast<std::size_t>(n));
      }
      result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    // A hangup without data means that no more output will come, so a blocking wait can fetch the
    // status.
    if (ready > 0 && (p.revents & (POLLHUP | POLLERR)) && !(p.revents & POLLIN)) {
      ::waitpid(pid, &status, 0);
      result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
  }
  ::close(master);
  return result;
}

TEST(Terminal, Utf8TerminalGetsTranscodedTextAndAClearedScreen) {
  testing::TempDir dir;
  TerminalResult help = run_on_terminal({"-h"}, "C.UTF-8", dir.path());
  EXPECT_EQ(help.status, 0);
  // Seven bytes: four for clearing the screen, three for moving the cursor home.
  EXPECT_EQ(help.out.substr(0, 7), "\x1b[2J\x1b[H");
  EXPECT_NE(help.out.find("standartm\xC3\xA4\xC3\x9Fig BRIVALTO.CFG\r\n"), std::string::npos) << help.out;

  testing::Mailbox box(dir);
  TerminalResult run = run_on_terminal({"-c", box.config}, "C.UTF-8", dir.path());
  EXPECT_EQ(run.status, 0);
  // The literal is split because a hex escape takes in every hex digit that follows: "\x96ff"
  // would be read as one escape.
  EXPECT_NE(run.out.find("      \xC3\x96" "ffne:    " + box.outbound_his + "\r\n"), std::string::npos);
  EXPECT_NE(run.out.find("      Schlie\xC3\x9F" "e: "), std::string::npos);
  EXPECT_NE(run.out.find(" Tage zur\xC3\xBC" "ck\r\n"), std::string::npos);
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << "only help and version clear the screen";
}

TEST(Terminal, OtherLocaleGetsCodePage437) {
  testing::TempDir dir;
  TerminalResult help = run_on_terminal({"-v"}, "C", dir.path());
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.substr(0, 7), "\x1b[2J\x1b[H");
  EXPECT_NE(help.out.find("Magic: BRIVALTO"), std::string::npos);
  TerminalResult h = run_on_terminal({"-h"}, "C", dir.path());
  // Code page 437 has one byte for each of the two letters that take two bytes each in UTF-8.
  EXPECT_NE(h.out.find("standartm\x84\xe1" "ig"), std::string::npos);
}

}  // namespace
}  // namespace brivalto
