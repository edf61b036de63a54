// The signals that end a run, shared by the process set-up and the file
// system, which holds them while a temporary file is registered.
#ifndef BRIVALTO_PLATFORM_TERMINATION_POSIX_H_
#define BRIVALTO_PLATFORM_TERMINATION_POSIX_H_

#include <signal.h>

namespace brivalto::platform {

inline constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

inline sigset_t termination_signals() {
  sigset_t set;
  ::sigemptyset(&set);
  for (int sig : kTerminationSignals) ::sigaddset(&set, sig);
  return set;
}

}  // namespace brivalto::platform

#endif  // BRIVALTO_PLATFORM_TERMINATION_POSIX_H_
