// A Windows handle that closes itself, so that no path through a function
// leaks one or closes one twice.
#ifndef BRIVALTO_PLATFORM_SCOPED_HANDLE_WIN32_H_
#define BRIVALTO_PLATFORM_SCOPED_HANDLE_WIN32_H_

#include <utility>

#include "platform/windows_preamble_win32.h"

namespace brivalto::platform {

// `Close` is the function that gives the handle back: CloseHandle for
// files, FindClose for a search.
template <BOOL(WINAPI* Close)(HANDLE)>
class BasicScopedHandle {
 public:
  BasicScopedHandle() = default;
  explicit BasicScopedHandle(HANDLE handle) : handle_(handle) {}
  ~BasicScopedHandle() { reset(); }
  BasicScopedHandle(BasicScopedHandle&& other) noexcept : handle_(other.release()) {}
  BasicScopedHandle& operator=(BasicScopedHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  BasicScopedHandle(const BasicScopedHandle&) = delete;
  BasicScopedHandle& operator=(const BasicScopedHandle&) = delete;

  // Both spellings of "no handle" that Windows functions return.
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  explicit operator bool() const { return valid(); }
  HANDLE get() const { return handle_; }

  // Gives the handle up without closing it.
  HANDLE release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
  void reset(HANDLE handle = INVALID_HANDLE_VALUE) {
    if (valid()) Close(handle_);
    handle_ = handle;
  }
  // Closes now, for a caller that reports a failed close; true when there
  // was nothing to close.
  bool close() {
    if (!valid()) return true;
    return Close(release()) != 0;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

using ScopedHandle = BasicScopedHandle<::CloseHandle>;
using ScopedFind = BasicScopedHandle<::FindClose>;

}  // namespace brivalto::platform

#endif  // BRIVALTO_PLATFORM_SCOPED_HANDLE_WIN32_H_
