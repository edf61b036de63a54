// What the process prepares before the run: closed standard streams, and
// the end by a termination signal.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "gtest/gtest.h"
#include "platform/process.h"
#include "process_support.h"

namespace brivalto::platform {
namespace {

// In a child: whether each of the descriptors 0, 1 and 2 is open on the
// null device after prepare_process(), with those in `closed` closed first.
bool null_device_in_place_of(std::initializer_list<int> closed) {
  return testing::run_in_child([&] {
           for (int fd : closed) ::close(fd);
           prepare_process(nullptr);
           struct stat null_device;
           if (::stat("/dev/null", &null_device) != 0) return 2;
           for (int fd : closed) {
             struct stat st;
             if (::fstat(fd, &st) != 0 || st.st_rdev != null_device.st_rdev || !S_ISCHR(st.st_mode))
               return 1;
           }
           return 0;
         }) == 0;
}

TEST(PrepareProcess, ClosedStandardDescriptorsGetTheNullDevice) {
  EXPECT_TRUE(null_device_in_place_of({0}));
  EXPECT_TRUE(null_device_in_place_of({1}));
  EXPECT_TRUE(null_device_in_place_of({2}));
  EXPECT_TRUE(null_device_in_place_of({0, 2}));
  EXPECT_TRUE(null_device_in_place_of({0, 1, 2}));
}

// Where the hook of the child below says that it ran.
int hook_pipe = -1;
void say_hook_ran() {
  const char ran = 'h';
  if (::write(hook_pipe, &ran, 1) != 1) ::_exit(2);
}

// A run ended by one of the signals first removes its temporary files (the
// hook), then dies by that very signal, as systemd and a shell see it: not
// by an exit status of 128 + n.
TEST(PrepareProcess, TerminationSignalRunsTheHookThenEndsTheProcessByThatSignal) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    const char* name = ::strsignal(sig);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    hook_pipe = fds[1];
    const int status = testing::run_in_child([&] {
      // SIGQUIT would leave a core file.
      struct rlimit none = {0, 0};
      ::setrlimit(RLIMIT_CORE, &none);
      // As a scheduler starts the run, whatever this test program inherited.
      ::signal(sig, SIG_DFL);
      sigset_t unblocked;
      ::sigemptyset(&unblocked);
      ::sigaddset(&unblocked, sig);
      ::sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
      prepare_process(say_hook_ran);
      ::raise(sig);
      return 1;  // not ended by the signal
    });
    ::close(fds[1]);
    char got[2] = {};
    const ssize_t n = ::read(fds[0], got, sizeof got);
    ::close(fds[0]);
    EXPECT_EQ(status, 128 + sig) << name;
    EXPECT_EQ(n, 1) << name << ": the hook ran " << (n < 0 ? 0 : n) << " times";
  }
}

}  // namespace
}  // namespace brivalto::platform
