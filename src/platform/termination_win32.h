// The lock the console's termination handler takes, shared by the process
// set-up and the file system, which holds it while a temporary file is
// registered.
#ifndef BRIVALTO_PLATFORM_TERMINATION_WIN32_H_
#define BRIVALTO_PLATFORM_TERMINATION_WIN32_H_

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace brivalto::platform {

inline SRWLOCK termination_lock = SRWLOCK_INIT;

}  // namespace brivalto::platform

#endif  // BRIVALTO_PLATFORM_TERMINATION_WIN32_H_
