// Writing all of a buffer to a descriptor, shared by the standard streams
// and the files the tool writes.
#ifndef BRIVALTO_PLATFORM_WRITE_ALL_POSIX_H_
#define BRIVALTO_PLATFORM_WRITE_ALL_POSIX_H_

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace brivalto::platform {

// False on the first failed write, errno then telling why.
inline bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace brivalto::platform

#endif  // BRIVALTO_PLATFORM_WRITE_ALL_POSIX_H_
