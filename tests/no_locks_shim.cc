// Put before the C library (LD_PRELOAD), this answers every lock the way a
// file system without locks does: ENOLCK. Each refused lock is noted in the
// file BRIVALTO_NO_LOCKS_LOG names, so that a test sees the library at work.
// Both names are defined here, so the headers must not make one the other.
#undef _TIME_BITS
#undef _FILE_OFFSET_BITS
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>

namespace {

using Fcntl = int (*)(int, int, ...);

bool is_lock(int command) {
#ifdef F_OFD_SETLK
  if (command == F_OFD_SETLK || command == F_OFD_SETLKW) return true;
#endif
  return command == F_SETLK || command == F_SETLKW;
}

int refuse_or_pass(Fcntl& real, const char* name, int fd, int command, void* argument) {
  if (is_lock(command)) {
    if (const char* log = std::getenv("BRIVALTO_NO_LOCKS_LOG")) {
      const int out = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
      if (out >= 0) {
        const ssize_t written = ::write(out, "lock\n", 5);
        (void)written;
        ::close(out);
      }
    }
    errno = ENOLCK;
    return -1;
  }
  if (real == nullptr) real = reinterpret_cast<Fcntl>(::dlsym(RTLD_NEXT, name));
  return real(fd, command, argument);
}

}  // namespace

extern "C" int fcntl64(int fd, int command, ...) {
  va_list arguments;
  va_start(arguments, command);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  static Fcntl real = nullptr;
  return refuse_or_pass(real, "fcntl64", fd, command, argument);
}

extern "C" int fcntl(int fd, int command, ...) {
  va_list arguments;
  va_start(arguments, command);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  static Fcntl real = nullptr;
  return refuse_or_pass(real, "fcntl", fd, command, argument);
}
