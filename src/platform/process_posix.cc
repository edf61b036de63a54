// The process on POSIX systems: standard streams, signals, arguments.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/process.h"
#include "platform/scoped_fd_posix.h"
#include "platform/termination_posix.h"

namespace brivalto::platform {

namespace {

void (*ending_hook)() = nullptr;

// Only async-signal-safe calls: the hook removes the temporary files, then
// the signal ends the process as it would have without this handler.
void end_on_termination(int sig) {
  if (ending_hook != nullptr) ending_hook();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

}  // namespace

void prepare_process(void (*before_ending)()) {
  // open() takes the lowest free descriptor, so each closed one of 0, 1, 2
  // is filled in turn before anything else is opened.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // A descriptor that came out as `fd` itself stays open as the stream.
    const int null_fd = ::open("/dev/null", O_RDWR);
    if (null_fd >= 0 && null_fd != fd) {
      const ScopedFd opened(null_fd);
      ::dup2(opened.get(), fd);
    }
  }
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
  ending_hook = before_ending;
  for (int sig : kTerminationSignals) {
    struct sigaction old;
    // A signal the caller ignores (nohup, a background job) stays ignored.
    if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = end_on_termination;
    action.sa_mask = termination_signals();
    ::sigaction(sig, &action, nullptr);
  }
}

std::vector<std::string> command_line_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

}  // namespace brivalto::platform
