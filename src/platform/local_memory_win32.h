// Memory a Windows function allocated with LocalAlloc for the caller, given
// back with LocalFree whichever way the caller leaves.
#ifndef BRIVALTO_PLATFORM_LOCAL_MEMORY_WIN32_H_
#define BRIVALTO_PLATFORM_LOCAL_MEMORY_WIN32_H_

#include <memory>

#include "platform/windows_preamble_win32.h"

namespace brivalto::platform {

struct LocalFreer {
  void operator()(void* memory) const { ::LocalFree(memory); }
};
template <typename T>
using LocalMemory = std::unique_ptr<T, LocalFreer>;

}  // namespace brivalto::platform

#endif  // BRIVALTO_PLATFORM_LOCAL_MEMORY_WIN32_H_
