// Writing all of a buffer to a handle, shared by the standard streams and
// the files the tool writes.
#ifndef BRIVALTO_PLATFORM_WRITE_ALL_WIN32_H_
#define BRIVALTO_PLATFORM_WRITE_ALL_WIN32_H_

#include <algorithm>
#include <cstddef>

#include "platform/windows_preamble_win32.h"

namespace brivalto::platform {

// One ReadFile or WriteFile moves at most this much.
inline constexpr std::size_t kIoChunk = std::size_t{1} << 30;

// False on the first failed write, GetLastError() then telling why.
inline bool write_all(HANDLE handle, const char* data, std::size_t size) {
  while (size > 0) {
    DWORD chunk = static_cast<DWORD>(std::min(size, kIoChunk));
    DWORD written = 0;
    if (!::WriteFile(handle, data, chunk, &written, nullptr) || written == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

}  // namespace brivalto::platform

#endif  // BRIVALTO_PLATFORM_WRITE_ALL_WIN32_H_
