// POSIX implementation of the platform interface.
#include <dirent.h>
#include <fcntl.h>
#include <langinfo.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/platform.h"

namespace brivalto::platform {

namespace {

bool names_utf8(const char* name) {
  if (name == nullptr) return false;
  std::string lower;
  for (const char* p = name; *p != '\0'; ++p) {
    char c = *p;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != '-') lower += c;
  }
  return lower.find("utf8") != std::string::npos;
}

bool write_all(int fd, const char* data, std::size_t size) {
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

// Splits a path into the directory part ("" for the current directory) and
// the last name.
std::string directory_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string join(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  if (directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

// The absolute spelling of the place a path names, links in its directory
// part resolved; empty when the directory does not exist.
std::string place_of(const std::string& path) {
  std::string directory = directory_of(path);
  char resolved[PATH_MAX];
  if (::realpath(directory.empty() ? "." : directory.c_str(), resolved) == nullptr) return "";
  return join(resolved, name_of(path));
}

// Follows symbolic links from `path` to the file they end at. `exists` says
// whether that file is there; `st` is then its status.
bool follow_links(const std::string& path, std::string& target, bool& exists, struct stat& st) {
  target = path;
  for (int hop = 0; hop <= 40; ++hop) {
    if (::lstat(target.c_str(), &st) != 0) {
      if (errno != ENOENT) return false;
      exists = false;
      return true;
    }
    if (!S_ISLNK(st.st_mode)) {
      exists = true;
      return true;
    }
    char link[PATH_MAX];
    ssize_t n = ::readlink(target.c_str(), link, sizeof link);
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) >= sizeof link) {
      errno = ENAMETOOLONG;
      return false;
    }
    std::string next(link, static_cast<std::size_t>(n));
    target = next.front() == '/' ? next : join(directory_of(target), next);
  }
  errno = ELOOP;  // a loop of links
  return false;
}

bool random_suffix(std::string& suffix) {
  unsigned char bytes[12];
  if (::getentropy(bytes, sizeof bytes) != 0) return false;
  static constexpr char kHex[] = "0123456789abcdef";
  suffix.clear();
  for (unsigned char b : bytes) {
    suffix += kHex[b >> 4];
    suffix += kHex[b & 0x0F];
  }
  return true;
}

// The temporary screen file being written, for the termination handler.
// Changed only while the termination signals are held back, so the handler
// never sees half a name, nor a name that is already the real screen.
char pending_temporary[PATH_MAX];

constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

sigset_t termination_signals() {
  sigset_t set;
  ::sigemptyset(&set);
  for (int sig : kTerminationSignals) ::sigaddset(&set, sig);
  return set;
}

class TerminationHeld {
 public:
  TerminationHeld() {
    sigset_t set = termination_signals();
    ::sigprocmask(SIG_BLOCK, &set, &saved_);
  }
  ~TerminationHeld() { ::sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  TerminationHeld(const TerminationHeld&) = delete;
  TerminationHeld& operator=(const TerminationHeld&) = delete;

 private:
  sigset_t saved_;
};

// Call with the termination signals held.
void remember_temporary(const std::string& path) {
  std::memcpy(pending_temporary, path.c_str(), path.size() + 1);
}
void forget_temporary(const std::string& path) {
  if (path == pending_temporary) pending_temporary[0] = '\0';
}

// Only async-signal-safe calls: the temporary file goes, then the signal
// ends the process as it would have without this handler.
void end_on_termination(int sig) {
  if (pending_temporary[0] != '\0') ::unlink(pending_temporary);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// A writer holds this lock on its temporary file from creation until the
// file is renamed or removed; a file whose lock can be taken has no writer.
// Locks of the open file where there are such: those of the process would
// never conflict within it, and closing any descriptor of the file would
// drop them.
bool try_lock(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
#ifdef F_OFD_SETLK
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
#else
  return ::fcntl(fd, F_SETLK, &lock) == 0;
#endif
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

constexpr std::size_t kSuffixLength = 24;

// "." + name + "." + suffix + ".tmp", the naming of temporary screen files.
bool is_temporary_of(std::string_view candidate, const std::string& name) {
  const std::size_t length = 1 + name.size() + 1 + kSuffixLength + 4;
  if (candidate.size() != length || candidate[0] != '.' ||
      candidate.substr(1, name.size()) != name || candidate[1 + name.size()] != '.' ||
      candidate.substr(length - 4) != ".tmp")
    return false;
  for (char c : candidate.substr(2 + name.size(), kSuffixLength))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// Removes the temporary files a killed run of this screen left behind. One a
// live run still writes is locked and stays.
void remove_leftovers(const std::string& directory, const std::string& name) {
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return;
  while (const struct dirent* entry = ::readdir(dir)) {
    if (!is_temporary_of(entry->d_name, name)) continue;
    std::string path = join(directory, entry->d_name);
    struct stat named;
    // A device is never opened, not even to look at it.
    if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) continue;
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) continue;
    struct stat opened;
    // The lock is held while the name is checked and removed, so a run that
    // has just created the file cannot take it meanwhile; it picks a new name.
    if (::fstat(fd, &opened) == 0 && same_file(opened, named) && try_lock(fd, F_RDLCK) &&
        ::lstat(path.c_str(), &named) == 0 && same_file(opened, named))
      ::unlink(path.c_str());
    ::close(fd);
  }
  ::closedir(dir);
}

// Takes the writer's lock on a temporary file just created. False when a run
// clearing leftovers got to it first and removes it; a file system without
// locks leaves the file unlocked, and such leftovers are then never removed.
bool claim_temporary(int fd, const std::string& path) {
  if (!try_lock(fd, F_WRLCK) && (errno == EACCES || errno == EAGAIN)) return false;
  struct stat opened, named;
  return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         same_file(opened, named);
}

Failure failure_of(int error) {
  switch (error) {
    case ENOENT: return Failure::kNotFound;
    case EACCES:
    case EPERM: return Failure::kAccessDenied;
    case EISDIR: return Failure::kIsDirectory;
    case ENOTDIR: return Failure::kNotADirectory;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return Failure::kDiskFull;
    case EFBIG: return Failure::kFileTooLarge;
    case EROFS: return Failure::kReadOnlyFileSystem;
    case EIO: return Failure::kIoError;
    case ENAMETOOLONG: return Failure::kNameTooLong;
    case ELOOP: return Failure::kLinkLoop;
    default: return Failure::kOther;
  }
}

}  // namespace

void prepare_process() {
  // open() takes the lowest free descriptor, so each closed one of 0, 1, 2
  // is filled in turn before anything else is opened.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int null_fd = ::open("/dev/null", O_RDWR);
    if (null_fd >= 0 && null_fd != fd) {
      ::dup2(null_fd, fd);
      ::close(null_fd);
    }
  }
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
  for (int sig : kTerminationSignals) {
    struct sigaction old;
    // A signal the caller ignores (nohup, a background job) stays ignored.
    if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = end_on_termination;
    action.sa_mask = termination_signals();
    ::sigaction(sig, &action, nullptr);
  }
}

std::vector<std::string> command_line_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool stdout_is_terminal() { return ::isatty(STDOUT_FILENO) == 1; }
bool stderr_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

bool locale_uses_utf8() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  std::string saved = current != nullptr ? current : "C";
  bool utf8 = false;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    utf8 = names_utf8(::nl_langinfo(CODESET));
  } else {
    // The named locale is not installed: its name still tells the encoding.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* value = std::getenv(variable);
      if (value != nullptr && *value != '\0') {
        utf8 = names_utf8(value);
        break;
      }
    }
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  return utf8;
}

void write_stdout(std::string_view bytes) { write_all(STDOUT_FILENO, bytes.data(), bytes.size()); }
void write_stderr(std::string_view bytes) { write_all(STDERR_FILENO, bytes.data(), bytes.size()); }

Date local_date_today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return {static_cast<std::int16_t>(local.tm_year + 1900),
          static_cast<std::int16_t>(local.tm_mon + 1), static_cast<std::int16_t>(local.tm_mday)};
}

// ReadableFile

struct ReadableFile::State {
  int fd = -1;
  Failure failure = Failure::kNone;
  std::string held;  // bytes a FIFO gave when it was tried for a writer
  std::size_t held_at = 0;
};

ReadableFile::ReadableFile() : state_(std::make_unique<State>()) {}
ReadableFile::~ReadableFile() { close(); }
Failure ReadableFile::failure() const { return state_->failure; }

namespace {

// A FIFO opened without waiting reads as ended only when no program has it
// open for writing and nothing is left in it; a blocking read would then
// wait for a writer that may never come. The bytes the try gave are kept.
Failure try_for_writer(int fd, std::string& held) {
  char probe[4096];
  ssize_t got;
  do got = ::read(fd, probe, sizeof probe);
  while (got < 0 && errno == EINTR);
  if (got == 0) return Failure::kNotRegularFile;
  if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return failure_of(errno);
  if (got > 0) held.assign(probe, static_cast<std::size_t>(got));
  return Failure::kNone;
}

}  // namespace

bool ReadableFile::open(const std::string& path, Accept accept) {
  close();
  state_->failure = Failure::kNone;
  // Opened without waiting, so that a FIFO never blocks the run; a stream
  // that is read goes back to waiting for its bytes below.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    state_->failure = failure_of(errno);
    return false;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    state_->failure = failure_of(errno);
  } else if (S_ISDIR(st.st_mode)) {
    state_->failure = Failure::kIsDirectory;
  } else if (accept == Accept::kRegularOnly && !S_ISREG(st.st_mode)) {
    state_->failure = Failure::kNotRegularFile;
  } else if (S_ISFIFO(st.st_mode)) {
    state_->failure = try_for_writer(fd, state_->held);
  }
  if (state_->failure == Failure::kNone && !S_ISREG(st.st_mode)) {
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
      state_->failure = failure_of(errno);
  }
  if (state_->failure != Failure::kNone) {
    ::close(fd);
    state_->held.clear();
    return false;
  }
  state_->fd = fd;
  return true;
}

std::int64_t ReadableFile::size() const {
  struct stat st;
  if (state_->fd < 0 || ::fstat(state_->fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

bool ReadableFile::seek(std::int64_t offset) {
  return state_->fd >= 0 && ::lseek(state_->fd, static_cast<off_t>(offset), SEEK_SET) == offset;
}

std::int64_t ReadableFile::read(char* buffer, std::size_t n) {
  if (state_->fd < 0) return -1;
  std::size_t done = std::min(n, state_->held.size() - state_->held_at);
  std::memcpy(buffer, state_->held.data() + state_->held_at, done);
  state_->held_at += done;
  while (done < n) {
    ssize_t got = ::read(state_->fd, buffer + done, n - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      state_->failure = failure_of(errno);
      return -1;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<std::int64_t>(done);
}

void ReadableFile::close() {
  if (state_->fd >= 0) ::close(state_->fd);
  state_->fd = -1;
  state_->held.clear();
  state_->held_at = 0;
}

// ReplacingFile

struct ReplacingFile::State {
  int fd = -1;
  bool direct = false;
  bool failed = false;
  Failure failure = Failure::kNone;
  std::string temp_path;
  std::string target_path;
  std::string buffer;

  bool fail(Failure why) {
    failure = why;
    return false;
  }
  bool flush();
  // Drops the new content and any temporary file.
  void discard();
};

bool ReplacingFile::State::flush() {
  if (!failed && !write_all(fd, buffer.data(), buffer.size())) {
    failed = true;
    failure = failure_of(errno);
  }
  buffer.clear();
  return !failed;
}

void ReplacingFile::State::discard() {
  // Removed before it is closed: unlocked, it would look like a leftover.
  if (!temp_path.empty()) {
    TerminationHeld held;
    ::unlink(temp_path.c_str());
    forget_temporary(temp_path);
  }
  temp_path.clear();
  if (fd >= 0) ::close(fd);
  fd = -1;
  buffer.clear();
}

ReplacingFile::ReplacingFile() : state_(std::make_unique<State>()) {}
ReplacingFile::~ReplacingFile() { state_->discard(); }
Failure ReplacingFile::failure() const { return state_->failure; }

bool ReplacingFile::open(const std::string& path, const std::vector<std::string>& protected_paths) {
  State& s = *state_;
  s.discard();
  s.failed = false;
  s.failure = Failure::kNone;
  // An empty name or one that ends in a separator names no file.
  if (path.empty() || path.back() == '/') return s.fail(Failure::kNoName);

  std::string target;
  bool exists = false;
  struct stat st;
  if (!follow_links(path, target, exists, st)) return s.fail(failure_of(errno));
  if (target.empty() || target.back() == '/') return s.fail(Failure::kNoName);

  if (exists) {
    if (S_ISDIR(st.st_mode)) return s.fail(Failure::kIsDirectory);
    // What a plain create could not open for writing is not replaced either.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
      return s.fail(failure_of(errno));
    for (const std::string& other : protected_paths) {
      struct stat other_st;
      if (::stat(other.c_str(), &other_st) == 0 && other_st.st_dev == st.st_dev &&
          other_st.st_ino == st.st_ino)
        return s.fail(Failure::kMailerFile);
    }
  } else {
    std::string place = place_of(target);
    if (place.empty()) return s.fail(failure_of(errno));  // missing directory, or under a file
    for (const std::string& other : protected_paths)
      if (place_of(other) == place) return s.fail(Failure::kMailerFile);
  }

  if (exists && !S_ISREG(st.st_mode)) {
    // Devices and pipes cannot be replaced; they are what the user wants
    // written. Opened without waiting, so a FIFO nobody reads fails at once;
    // then written with ordinary blocking writes.
    int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
      bool no_reader = errno == ENXIO && S_ISFIFO(st.st_mode);
      return s.fail(no_reader ? Failure::kFifoWithoutReader : failure_of(errno));
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
      Failure why = failure_of(errno);
      ::close(fd);
      return s.fail(why);
    }
    s.fd = fd;
    s.direct = true;
    s.target_path = target;
    return true;
  }

  remove_leftovers(directory_of(target), name_of(target));

  std::string suffix;
  int fd = -1;
  std::string temp;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    if (!random_suffix(suffix)) return s.fail(Failure::kOther);
    temp = join(directory_of(target), "." + name_of(target) + "." + suffix + ".tmp");
    if (temp.size() >= sizeof pending_temporary) return s.fail(Failure::kNameTooLong);
    // A new screen gets what a plain create under the umask gives.
    mode_t mode = exists ? S_IRUSR | S_IWUSR : 0666;
    {
      TerminationHeld held;
      fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
      if (fd >= 0) remember_temporary(temp);
    }
    if (fd < 0) {
      if (errno == EEXIST) continue;
      Failure why = failure_of(errno);
      return s.fail(why == Failure::kAccessDenied ? Failure::kDirectoryAccessDenied : why);
    }
    if (!claim_temporary(fd, temp)) {
      // Taken for a leftover by another run, which removes it.
      {
        TerminationHeld held;
        forget_temporary(temp);
      }
      ::close(fd);
      fd = -1;
    }
  }
  if (fd < 0) return s.fail(Failure::kOther);

  if (exists) {
    // Owner and group first: a change of owner may clear mode bits.
    if (::fchown(fd, st.st_uid, st.st_gid) != 0)
      (void)::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
    if (::fchmod(fd, st.st_mode & 07777) != 0) {
      Failure why = failure_of(errno);
      s.fd = fd;
      s.temp_path = temp;
      s.discard();
      return s.fail(why);
    }
  }
  s.fd = fd;
  s.direct = false;
  s.temp_path = temp;
  s.target_path = target;
  return true;
}

void ReplacingFile::write(std::string_view bytes) {
  constexpr std::size_t kBufferSize = 1u << 16;
  State& s = *state_;
  if (s.fd < 0 || s.failed) return;
  // A large piece with nothing pending goes out as it is, not copied first.
  if (s.buffer.empty() && bytes.size() >= kBufferSize) {
    if (!write_all(s.fd, bytes.data(), bytes.size())) {
      s.failed = true;
      s.failure = failure_of(errno);
    }
    return;
  }
  s.buffer.append(bytes);
  if (s.buffer.size() >= kBufferSize) s.flush();
}

bool ReplacingFile::commit() {
  State& s = *state_;
  if (s.fd < 0) return false;
  bool ok = s.flush();
  if (s.direct) {
    if (::close(s.fd) != 0 && ok) ok = s.fail(failure_of(errno));
    s.fd = -1;
    return ok;
  }
  if (ok && ::fsync(s.fd) != 0) ok = s.fail(failure_of(errno));
  if (ok) {
    TerminationHeld held;
    if (::rename(s.temp_path.c_str(), s.target_path.c_str()) != 0) {
      ok = s.fail(failure_of(errno));
    } else {
      forget_temporary(s.temp_path);
      s.temp_path.clear();
    }
  }
  if (!ok) {
    s.discard();
    return false;
  }
  // Closed only now: closing drops the lock, and the temporary name must not
  // look abandoned before it is gone. The content is synced already.
  ::close(s.fd);
  s.fd = -1;
  // Make the rename itself durable; the screen is complete either way.
  std::string directory = directory_of(s.target_path);
  int dir_fd =
      ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    (void)::fsync(dir_fd);
    ::close(dir_fd);
  }
  return true;
}

}  // namespace brivalto::platform
