// A POSIX file descriptor that closes itself, so that no path through a
// function leaks one or closes one twice.
#ifndef BRIVALTO_PLATFORM_SCOPED_FD_POSIX_H_
#define BRIVALTO_PLATFORM_SCOPED_FD_POSIX_H_

#include <unistd.h>

#include <utility>

namespace brivalto::platform {

class ScopedFd {
 public:
  ScopedFd() = default;
  explicit ScopedFd(int fd) : fd_(fd) {}
  ~ScopedFd() { reset(); }
  ScopedFd(ScopedFd&& other) noexcept : fd_(other.release()) {}
  ScopedFd& operator=(ScopedFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;

  // Every failed open returns -1; no descriptor is negative.
  bool valid() const { return fd_ >= 0; }
  explicit operator bool() const { return valid(); }
  int get() const { return fd_; }

  // Gives the descriptor up without closing it.
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd = -1) {
    if (valid()) ::close(fd_);
    fd_ = fd;
  }
  // Closes now, for a caller that reports a failed close (errno then tells
  // why); true when there was nothing to close.
  bool close() {
    if (!valid()) return true;
    return ::close(release()) == 0;
  }

 private:
  int fd_ = -1;
};

}  // namespace brivalto::platform

#endif  // BRIVALTO_PLATFORM_SCOPED_FD_POSIX_H_
