// The lock the console's termination handler takes, shared by the process
// set-up and the file system, which holds it while a temporary file is
// registered.
#ifndef BRIVALTO_PLATFORM_TERMINATION_WIN32_H_
#define BRIVALTO_PLATFORM_TERMINATION_WIN32_H_

#include "platform/windows_preamble_win32.h"

namespace brivalto::platform {

inline SRWLOCK termination_lock = SRWLOCK_INIT;

}  // namespace brivalto::platform

#endif  // BRIVALTO_PLATFORM_TERMINATION_WIN32_H_
