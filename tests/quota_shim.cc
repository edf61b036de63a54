// Put before the C library (LD_PRELOAD), this answers every write to a
// regular file the way a file system whose quota is used up does: EDQUOT.
// Standard streams that are pipes or terminals are written as ever.
#undef _TIME_BITS
#undef _FILE_OFFSET_BITS
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

using Write = ssize_t (*)(int, const void*, size_t);

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    errno = EDQUOT;
    return -1;
  }
  static Write real = reinterpret_cast<Write>(::dlsym(RTLD_NEXT, "write"));
  return real(fd, data, size);
}
