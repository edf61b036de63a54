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
#include "platform/replacing_file.h"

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

// These two take PATH_MAX bytes of stack, checked by the fortified calls:
// kept out of line, so that their callers' frames stay small and a run
// without links touches no more stack pages for them.
[[gnu::noinline]] bool real_path(const std::string& path, std::string& resolved) {
  char buffer[PATH_MAX];
  if (::realpath(path.c_str(), buffer) == nullptr) return false;
  resolved = buffer;
  return true;
}

[[gnu::noinline]] bool read_link(const std::string& path, std::string& target) {
  char buffer[PATH_MAX];
  ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
  if (n < 0) return false;
  if (static_cast<std::size_t>(n) >= sizeof buffer) {
    errno = ENAMETOOLONG;
    return false;
  }
  target.assign(buffer, static_cast<std::size_t>(n));
  return true;
}

// The absolute spelling of the place a path names, links in its directory
// part resolved; empty when the directory does not exist.
std::string place_of(const std::string& path) {
  std::string directory = directory_of(path);
  std::string resolved;
  if (!real_path(directory.empty() ? "." : directory, resolved)) return "";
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
    std::string next;
    if (!read_link(target, next)) return false;
    target = next.front() == '/' ? next : join(directory_of(target), next);
  }
  errno = ELOOP;  // a loop of links
  return false;
}

constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

sigset_t termination_signals() {
  sigset_t set;
  ::sigemptyset(&set);
  for (int sig : kTerminationSignals) ::sigaddset(&set, sig);
  return set;
}

void unlink_path(const char* path) { ::unlink(path); }

// Only async-signal-safe calls: the temporary files go, then the signal
// ends the process as it would have without this handler.
void end_on_termination(int sig) {
  pending_removals::remove_all(unlink_path);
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

Failure failure_of(int error) {
  switch (error) {
    case ENOENT:
      return Failure::kNotFound;
    case EACCES:
    case EPERM:
      return Failure::kAccessDenied;
    case EISDIR:
      return Failure::kIsDirectory;
    case ENOTDIR:
      return Failure::kNotADirectory;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return Failure::kDiskFull;
    case EFBIG:
      return Failure::kFileTooLarge;
    case EROFS:
      return Failure::kReadOnlyFileSystem;
    case EIO:
      return Failure::kIoError;
    case ENAMETOOLONG:
      return Failure::kNameTooLong;
    case ELOOP:
      return Failure::kLinkLoop;
    default:
      return Failure::kOther;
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

// The file system

namespace {

FileFailure failed(int error) { return {failure_of(error), {}}; }

FileKind kind_of(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::kRegular;
  if (S_ISDIR(mode)) return FileKind::kDirectory;
  if (S_ISFIFO(mode)) return FileKind::kFifo;
  return FileKind::kDevice;
}

FileStatus status_of(const struct stat& st) {
  FileStatus status;
  status.kind = kind_of(st.st_mode);
  status.identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  status.mode = static_cast<std::uint32_t>(st.st_mode & 07777);
  status.owner = static_cast<std::uint32_t>(st.st_uid);
  status.group = static_cast<std::uint32_t>(st.st_gid);
  return status;
}

// A FIFO opened without waiting reads as ended only when no program has it
// open for writing and nothing is left in it; a blocking read would then
// wait for a writer that may never come. The bytes the try gave are kept.
FileFailure try_for_writer(int fd, std::string& held) {
  char probe[4096];
  ssize_t got;
  do got = ::read(fd, probe, sizeof probe);
  while (got < 0 && errno == EINTR);
  if (got == 0) return {Failure::kNotRegularFile, {}};
  if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return failed(errno);
  if (got > 0) held.assign(probe, static_cast<std::size_t>(got));
  return {};
}

class PosixReadStream final : public ReadStream {
 public:
  // `size` is the regular file's size when it was opened, or -1.
  PosixReadStream(int fd, std::int64_t size, std::string held)
      : fd_(fd), size_(size), held_(std::move(held)) {}
  ~PosixReadStream() override { ::close(fd_); }

  std::int64_t size() const override { return size_; }
  bool seek(std::int64_t offset) override {
    // A regular file is read at its own offset, so a seek costs no call.
    if (size_ >= 0) {
      if (offset < 0) return false;
      offset_ = offset;
      return true;
    }
    return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) == offset;
  }
  std::int64_t read(char* buffer, std::size_t n, FileFailure& failure) override {
    std::size_t done = std::min(n, held_.size() - held_at_);
    std::memcpy(buffer, held_.data() + held_at_, done);
    held_at_ += done;
    while (done < n) {
      const std::size_t wanted = n - done;
      ssize_t got = size_ >= 0 ? ::pread(fd_, buffer + done, wanted, static_cast<off_t>(offset_))
                               : ::read(fd_, buffer + done, wanted);
      if (got < 0) {
        if (errno == EINTR) continue;
        failure = failed(errno);
        return -1;
      }
      if (got == 0) break;
      done += static_cast<std::size_t>(got);
      if (size_ < 0) continue;
      offset_ += got;
      // A regular file gives fewer bytes than asked only at its end.
      if (static_cast<std::size_t>(got) < wanted) break;
    }
    return static_cast<std::int64_t>(done);
  }

 private:
  int fd_;
  std::int64_t size_;
  std::int64_t offset_ = 0;  // where a regular file is read next
  std::string held_;         // bytes a FIFO gave when it was tried for a writer
  std::size_t held_at_ = 0;
};

class PosixFile final : public WritableFile {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override { (void)close(); }

  FileFailure write(std::string_view bytes) override {
    return write_all(fd_, bytes.data(), bytes.size()) ? FileFailure{} : failed(errno);
  }
  FileFailure sync() override { return ::fsync(fd_) == 0 ? FileFailure{} : failed(errno); }
  FileFailure close() override {
    if (fd_ < 0) return {};
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? FileFailure{} : failed(errno);
  }

 private:
  int fd_;
};

class PosixFileSystem final : public FileSystem {
 public:
  bool is_separator(char c) const override { return c == '/'; }
  std::size_t name_start(std::string_view path) const override {
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
  }
  bool same_name(std::string_view a, std::string_view b) const override { return a == b; }
  std::string name_as_created(std::string_view path) const override { return std::string(path); }

  FileFailure resolve(const std::string& path, std::string& target, FileStatus& status) override {
    bool exists = false;
    struct stat st;
    if (!follow_links(path, target, exists, st))
      return locate_failure(*this, failure_of(errno), path);
    status = exists ? status_of(st) : FileStatus{};
    return {};
  }

  FileFailure status(const std::string& path, FileStatus& status) override {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return failed(errno);
      status = {};
      return {};
    }
    status = status_of(st);
    return {};
  }

  FileFailure open_read(const std::string& path, ReadAccept accept,
                        std::unique_ptr<ReadStream>& stream) override {
    // Opened without waiting, so that a FIFO never blocks the run; a stream
    // that is read goes back to waiting for its bytes below.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return locate_failure(*this, failure_of(errno), path);
    struct stat st;
    FileFailure failure;
    std::string held;
    if (::fstat(fd, &st) != 0)
      failure = failed(errno);
    else if (S_ISDIR(st.st_mode))
      failure.why = Failure::kIsDirectory;
    else if (accept == ReadAccept::kRegularOnly && !S_ISREG(st.st_mode))
      failure.why = Failure::kNotRegularFile;
    else if (S_ISFIFO(st.st_mode))
      failure = try_for_writer(fd, held);
    if (!failure.failed() && !S_ISREG(st.st_mode)) {
      int flags = ::fcntl(fd, F_GETFL);
      if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) failure = failed(errno);
    }
    if (failure.failed()) {
      ::close(fd);
      return failure;
    }
    stream = std::make_unique<PosixReadStream>(
        fd, S_ISREG(st.st_mode) ? static_cast<std::int64_t>(st.st_size) : -1, std::move(held));
    return {};
  }

  FileFailure check_writable(const std::string& target, const FileStatus&) override {
    return ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0 ? FileFailure{}
                                                                        : failed(errno);
  }

  bool same_place(const std::string& a, const std::string& b) override {
    std::string place = place_of(a);
    return !place.empty() && place == place_of(b);
  }

  FileFailure open_direct(const std::string& target, const FileStatus& status,
                          std::unique_ptr<WritableFile>& file) override {
    // Opened without waiting, so a FIFO nobody reads fails at once; then
    // written with ordinary blocking writes.
    int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
      if (errno == ENXIO && status.kind == FileKind::kFifo)
        return {Failure::kFifoWithoutReader, {}};
      return failed(errno);
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
      FileFailure why = failed(errno);
      ::close(fd);
      return why;
    }
    file = std::make_unique<PosixFile>(fd);
    return {};
  }

  bool random_bytes(unsigned char* bytes, std::size_t count) override {
    return ::getentropy(bytes, count) == 0;
  }

  FileFailure create_claimed(const std::string& path, const FileStatus* replaced,
                             std::unique_ptr<WritableFile>& file) override {
    // A new screen gets what a plain create under the umask gives. A
    // replacement of the run's own screen is made with its permissions at
    // once; any other stays private until it has the old owner and mode.
    const bool own =
        replaced != nullptr && replaced->owner == ::geteuid() && replaced->group == ::getegid();
    mode_t mode = replaced == nullptr ? 0666
                  : own               ? static_cast<mode_t>(replaced->mode & 0777)
                                      : S_IRUSR | S_IWUSR;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) return errno == EEXIST ? FileFailure{Failure::kExists, {}} : failed(errno);
    // A run clearing leftovers that got to the file first removes it: a
    // new name then. A file system without locks leaves the file unlocked,
    // and such leftovers are never removed.
    struct stat opened, named;
    bool taken_away = !try_lock(fd, F_WRLCK) && (errno == EACCES || errno == EAGAIN);
    if (taken_away || ::fstat(fd, &opened) != 0 || ::lstat(path.c_str(), &named) != 0 ||
        !same_file(opened, named)) {
      ::close(fd);
      return {Failure::kExists, {}};
    }
    if (replaced != nullptr) {
      // Owner and group first: a change of owner may clear mode bits. Only
      // what differs is changed.
      bool chowned = false;
      if (opened.st_uid != replaced->owner || opened.st_gid != replaced->group) {
        chowned = true;
        if (::fchown(fd, replaced->owner, replaced->group) != 0 &&
            ::fchown(fd, static_cast<uid_t>(-1), replaced->group) != 0) {
          // Neither may this process give: the screen keeps the run's own.
        }
      }
      if ((chowned || (opened.st_mode & 07777) != replaced->mode) &&
          ::fchmod(fd, static_cast<mode_t>(replaced->mode)) != 0) {
        FileFailure why = failed(errno);
        ::unlink(path.c_str());
        ::close(fd);
        return why;
      }
    }
    file = std::make_unique<PosixFile>(fd);
    return {};
  }

  std::vector<std::string> list(const std::string& directory) override {
    std::vector<std::string> names;
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (dir == nullptr) return names;
    while (const struct dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
    ::closedir(dir);
    return names;
  }

  void remove_unclaimed(const std::string& path) override {
    struct stat named;
    // A device is never opened, not even to look at it.
    if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return;
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return;
    struct stat opened;
    // The lock is held while the name is checked and removed, so a run that
    // has just created the file cannot take it meanwhile; it picks a new name.
    if (::fstat(fd, &opened) == 0 && same_file(opened, named) && try_lock(fd, F_RDLCK) &&
        ::lstat(path.c_str(), &named) == 0 && same_file(opened, named))
      ::unlink(path.c_str());
    ::close(fd);
  }

  void remove(const std::string& path) override { ::unlink(path.c_str()); }

  FileFailure replace(WritableFile& file, const std::string& temporary, const std::string& target,
                      bool) override {
    if (::rename(temporary.c_str(), target.c_str()) != 0) return failed(errno);
    // Closed only now: closing drops the lock, and the temporary name must
    // not look abandoned before it is gone. The content is synced already.
    (void)file.close();
    return {};
  }

  bool busy(const std::string&) override { return false; }
  void pause_milliseconds(int milliseconds) override {
    struct timespec pause = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
  }

  void sync_directory(const std::string& directory) override {
    int fd =
        ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
  }

  FileKind kind(const std::string& path) override {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? kind_of(st.st_mode) : FileKind::kMissing;
  }

  std::string directory_named(const std::string& path) override {
    std::string place = place_of(path);
    return place.empty() ? directory_of(path) : directory_of(place);
  }

  void hold_termination() override {
    if (depth_++ > 0) return;
    sigset_t set = termination_signals();
    ::sigprocmask(SIG_BLOCK, &set, &saved_);
  }
  void release_termination() override {
    if (--depth_ == 0) ::sigprocmask(SIG_SETMASK, &saved_, nullptr);
  }

 private:
  int depth_ = 0;
  sigset_t saved_;
};

}  // namespace

FileSystem& system_file_system() {
  static PosixFileSystem fs;
  return fs;
}

}  // namespace brivalto::platform
