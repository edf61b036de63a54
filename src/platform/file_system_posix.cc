// The file system on POSIX systems: folders are descriptors, every step an
// *at() call relative to one.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#ifdef __linux__
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#if __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#endif
#if defined(SYS_openat2) && defined(RESOLVE_NO_SYMLINKS)
#define BRIVALTO_HAVE_OPENAT2 1
#endif
#endif
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/account_files.h"
#include "platform/file_system.h"
#include "platform/posix_acl.h"
#include "platform/scoped_fd_posix.h"
#include "platform/termination_posix.h"
#include "platform/write_all_posix.h"

namespace brivalto::platform {

namespace {

#ifdef O_PATH
// A folder is entered with search permission alone, as the kernel walks it.
constexpr int kFolderOpen = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#else
constexpr int kFolderOpen = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#endif

// How long a screen may wait for a pipe's reader, in all: a reader that
// takes a little now and then holds the run no longer than one that stops.
constexpr int kStallMilliseconds = 5000;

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
    case EMFILE:
    case ENFILE:
      return Failure::kTooManyOpenFiles;
    case EEXIST:
      return Failure::kExists;
    default:
      return Failure::kOther;
  }
}

FileFailure failed(int error) {
  FileFailure failure{failure_of(error), {}};
  if (failure.why == Failure::kOther) failure.system_text = std::strerror(error);
  return failure;
}

// A name opened without following links that is a link now was put there
// since it was looked at.
FileFailure failed_open(int error) {
  return error == ELOOP ? FileFailure{Failure::kChanged, {}} : failed(error);
}

FileKind kind_of(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::kRegular;
  if (S_ISDIR(mode)) return FileKind::kDirectory;
  if (S_ISLNK(mode)) return FileKind::kLink;
  if (S_ISFIFO(mode)) return FileKind::kFifo;
  if (S_ISSOCK(mode)) return FileKind::kSocket;
  return FileKind::kDevice;
}

FileIdentity identity_of(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

FileStatus status_of(const struct stat& st) {
  FileStatus status;
  status.kind = kind_of(st.st_mode);
  status.identity = identity_of(st);
  status.permissions = static_cast<std::uint32_t>(st.st_mode & 07777);
  status.owner = static_cast<std::uint32_t>(st.st_uid);
  status.group = static_cast<std::uint32_t>(st.st_gid);
  status.links = static_cast<std::uint64_t>(st.st_nlink);
  return status;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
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

// Whether the folder `fd` is on the kernel's process file system, whose
// links lead where the kernel says rather than where their text says.
bool on_proc(int fd) {
#ifdef __linux__
  constexpr long kProcMagic = 0x9fa0;
  struct statfs fs;
  return ::fstatfs(fd, &fs) == 0 && static_cast<long>(fs.f_type) == kProcMagic;
#else
  (void)fd;
  return false;
#endif
}

// Whether the folder `fd` is this process's own table of descriptors, where
// the name N is the descriptor N itself.
bool own_descriptors(int fd) {
  struct stat folder, own;
  if (::fstat(fd, &folder) != 0) return false;
  for (const char* path : {"/proc/self/fd", "/proc/thread-self/fd"})
    if (::stat(path, &own) == 0 && same_file(folder, own)) return true;
  return false;
}

// The descriptor a name of the own table stands for, or -1.
int descriptor_named(std::string_view name) {
  if (name.empty() || name.size() > 9) return -1;
  int n = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

class PosixReadStream final : public ReadStream {
 public:
  // `size` is the regular file's size when it was opened, or -1.
  PosixReadStream(ScopedFd fd, std::int64_t size, FileIdentity identity, std::string held)
      : fd_(std::move(fd)), size_(size), identity_(identity), held_(std::move(held)) {}
  PosixReadStream(const PosixReadStream&) = delete;
  PosixReadStream& operator=(const PosixReadStream&) = delete;

  std::int64_t size() const override { return size_; }
  FileIdentity identity() const override { return identity_; }
  bool seek(std::int64_t offset) override {
    // A regular file is read at its own offset, so a seek costs no call.
    if (size_ >= 0) {
      if (offset < 0) return false;
      offset_ = offset;
      return true;
    }
    return ::lseek(fd_.get(), static_cast<off_t>(offset), SEEK_SET) == offset;
  }
  std::int64_t read(char* buffer, std::size_t n, FileFailure& failure) override {
    std::size_t done = std::min(n, held_.size() - held_at_);
    std::memcpy(buffer, held_.data() + held_at_, done);
    held_at_ += done;
    while (done < n) {
      const std::size_t wanted = n - done;
      ssize_t got = size_ >= 0
                        ? ::pread(fd_.get(), buffer + done, wanted, static_cast<off_t>(offset_))
                        : ::read(fd_.get(), buffer + done, wanted);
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
  ScopedFd fd_;
  std::int64_t size_;
  FileIdentity identity_;
  std::int64_t offset_ = 0;  // where a regular file is read next
  std::string held_;         // bytes a FIFO gave when it was tried for a writer
  std::size_t held_at_ = 0;
};

// A device or pipe, written as it is. The descriptor does not block: a
// reader that stops taking bytes, or takes them too slowly, ends the write
// after a while instead of holding the run for ever.
class PosixDirectFile final : public WritableFile {
 public:
  explicit PosixDirectFile(ScopedFd fd) : fd_(std::move(fd)) {}
  ~PosixDirectFile() override { (void)close(); }
  PosixDirectFile(const PosixDirectFile&) = delete;
  PosixDirectFile& operator=(const PosixDirectFile&) = delete;

  FileFailure write(std::string_view bytes) override {
    const char* data = bytes.data();
    std::size_t size = bytes.size();
    while (size > 0) {
      ssize_t n = ::write(fd_.get(), data, size);
      if (n > 0) {
        data += n;
        size -= static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return failed(errno);
      const int left = kStallMilliseconds - static_cast<int>(waited_ / 1000000);
      if (left <= 0) return {Failure::kReaderStalled, {}};
      struct pollfd ready = {fd_.get(), POLLOUT, 0};
      const std::int64_t start = monotonic_nanoseconds();
      int got = ::poll(&ready, 1, left);
      waited_ += monotonic_nanoseconds() - start;
      if (got == 0) return {Failure::kReaderStalled, {}};
      if (got < 0 && errno != EINTR) return failed(errno);
    }
    return {};
  }
  FileFailure sync() override { return {}; }
  FileFailure close() override { return fd_.close() ? FileFailure{} : failed(errno); }

 private:
  static std::int64_t monotonic_nanoseconds() {
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
  }

  ScopedFd fd_;
  std::int64_t waited_ = 0;  // nanoseconds this screen has waited for the reader
};

// A temporary file in its folder, locked while it is open.
class PosixClaimedFile final : public ClaimedFile {
 public:
  PosixClaimedFile(int folder, ScopedFd fd, std::string name)
      : folder_(folder), fd_(std::move(fd)), name_(std::move(name)) {}
  ~PosixClaimedFile() override { (void)close(); }
  PosixClaimedFile(const PosixClaimedFile&) = delete;
  PosixClaimedFile& operator=(const PosixClaimedFile&) = delete;

  FileFailure write(std::string_view bytes) override {
    return write_all(fd_.get(), bytes.data(), bytes.size()) ? FileFailure{} : failed(errno);
  }
  FileFailure sync() override { return ::fsync(fd_.get()) == 0 ? FileFailure{} : failed(errno); }
  FileFailure close() override { return fd_.close() ? FileFailure{} : failed(errno); }
  FileFailure replace(std::string_view target, bool) override {
    const std::string to(target);
    if (::renameat(folder_, name_.c_str(), folder_, to.c_str()) != 0) return failed(errno);
    // Closed only now: closing drops the lock, and the temporary name must
    // not look abandoned before it is gone. The content is synced already.
    (void)close();
    return {};
  }

 private:
  int folder_;
  ScopedFd fd_;
  std::string name_;
};

class PosixFolder final : public Folder {
 public:
  explicit PosixFolder(ScopedFd fd) : fd_(std::move(fd)) {}
  PosixFolder(const PosixFolder&) = delete;
  PosixFolder& operator=(const PosixFolder&) = delete;

  FileFailure status(std::string_view name, FileStatus& status) override {
    const std::string n(name);
    struct stat st;
    if (::fstatat(fd_.get(), n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return failed(errno);
      status = {};
      return {};
    }
    status = status_of(st);
    return {};
  }

  FileFailure own_status(FileStatus& status) override {
    struct stat st;
    if (::fstat(fd_.get(), &st) != 0) return failed(errno);
    status = status_of(st);
    return {};
  }

  FileFailure open_folder(std::string_view name, std::unique_ptr<Folder>& folder) override {
    const std::string n(name);
    ScopedFd fd(::openat(fd_.get(), n.c_str(), kFolderOpen));
    // A kernel link is entered where it leads; the walk compares that
    // with what it saw.
    if (!fd && (errno == ENOTDIR || errno == ELOOP) && on_proc(fd_.get()))
      fd.reset(::openat(fd_.get(), n.c_str(), kFolderOpen & ~O_NOFOLLOW));
    if (!fd) return failed_open(errno);
    folder = std::make_unique<PosixFolder>(std::move(fd));
    return {};
  }

  FileFailure read_link(std::string_view name, LinkReading& reading) override {
    const std::string n(name);
    struct stat st;
    char buffer[PATH_MAX];
    ssize_t got = -1;
    FileFailure failure;
#ifdef O_PATH
    // The link itself, opened: its owner and its target are read from the
    // one inode, whatever is renamed over its name meanwhile.
    ScopedFd fd(::openat(fd_.get(), n.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) return errno == ENOENT ? FileFailure{Failure::kChanged, {}} : failed(errno);
    if (::fstat(fd.get(), &st) != 0)
      failure = failed(errno);
    else if (!S_ISLNK(st.st_mode))
      failure.why = Failure::kChanged;
    else if ((got = ::readlinkat(fd.get(), "", buffer, sizeof buffer)) < 0)
      failure = failed(errno);
    else if (static_cast<std::size_t>(got) >= sizeof buffer)
      failure.why = Failure::kNameTooLong;
    fd.reset();
#else
    // Without O_PATH a link cannot be opened: it is looked at and read by
    // its name, and a link renamed over it in between lends its text to
    // this one's owner.
    if (::fstatat(fd_.get(), n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      return errno == ENOENT ? FileFailure{Failure::kChanged, {}} : failed(errno);
    if (!S_ISLNK(st.st_mode))
      failure.why = Failure::kChanged;
    else if ((got = ::readlinkat(fd_.get(), n.c_str(), buffer, sizeof buffer)) < 0)
      failure =
          errno == ENOENT || errno == EINVAL ? FileFailure{Failure::kChanged, {}} : failed(errno);
    else if (static_cast<std::size_t>(got) >= sizeof buffer)
      failure.why = Failure::kNameTooLong;
#endif
    if (failure.failed()) return failure;
    reading = LinkReading{};
    reading.link = status_of(st);
    reading.target.assign(buffer, static_cast<std::size_t>(got));
    // A kernel link's text ("pipe:[266714]") only describes where it leads.
    if (on_proc(fd_.get())) {
      struct stat reached;
      if (::fstatat(fd_.get(), n.c_str(), &reached, 0) != 0) return failed(errno);
      reading.by_kernel = true;
      reading.reached = status_of(reached);
    }
    return {};
  }

  FileFailure access_acl(std::string_view name, FileKind kind, std::string& bytes) override {
    bytes.clear();
    const std::string n = name.empty() ? std::string(".") : std::string(name);
    // A folder opened to be walked carries no attributes: a file or folder
    // is opened to be read, never followed; a device or pipe is not opened.
    ScopedFd fd;
    if (kind == FileKind::kRegular || kind == FileKind::kDirectory || name.empty()) {
      constexpr int kLook = O_RDONLY | O_NOCTTY | O_CLOEXEC;
      fd.reset(::openat(fd_.get(), n.c_str(), kLook | O_NOFOLLOW));
      // A kernel link (/dev/fd/3) stands for the file it reaches, as
      // open_read takes it: that file's ACL is the one that counts.
      if (!fd && errno == ELOOP && on_proc(fd_.get()))
        fd.reset(::openat(fd_.get(), n.c_str(), kLook | O_NONBLOCK));
      if (!fd && errno != EACCES && errno != EPERM) return failed(errno);
    }
    std::string through;
    if (!fd) {
      // Reading an ACL takes no permission on the file itself: the
      // kernel's link of this folder reaches it without opening it.
      through = "/proc/self/fd/" + std::to_string(fd_.get());
      if (!name.empty()) through += "/" + n;
    }
    for (std::size_t room = 256;; room *= 4) {
      bytes.resize(room);
      const ssize_t got = fd ? ::fgetxattr(fd.get(), kPosixAclAttribute, bytes.data(), room)
                             : ::lgetxattr(through.c_str(), kPosixAclAttribute, bytes.data(), room);
      if (got >= 0) {
        bytes.resize(static_cast<std::size_t>(got));
        return {};
      }
      if (errno == ERANGE && room < (1u << 20)) continue;
      const int error = errno;
      bytes.clear();
      // No ACL, or a file system that keeps none: the mode is all.
      if (error == ENODATA || error == ENOTSUP || error == EOPNOTSUPP) return {};
      return failed(error);
    }
  }

  FileFailure open_read(std::string_view name, ReadAccept accept,
                        std::unique_ptr<ReadStream>& stream) override {
    const std::string n(name);
    // Opened without waiting, so that a FIFO never blocks the run; a stream
    // that is read goes back to waiting for its bytes below.
    constexpr int kRead = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    ScopedFd fd(::openat(fd_.get(), n.c_str(), kRead | O_NOFOLLOW));
    // A kernel link is opened where it leads; the caller compares that with
    // what the walk saw.
    if (!fd && errno == ELOOP && on_proc(fd_.get()))
      fd.reset(::openat(fd_.get(), n.c_str(), kRead));
    if (!fd) return errno == ENXIO ? FileFailure{Failure::kSocket, {}} : failed_open(errno);
    struct stat st;
    FileFailure failure;
    std::string held;
    if (::fstat(fd.get(), &st) != 0)
      failure = failed(errno);
    else if (S_ISDIR(st.st_mode))
      failure.why = Failure::kIsDirectory;
    else if (accept == ReadAccept::kRegularOnly && !S_ISREG(st.st_mode))
      failure.why = Failure::kNotRegularFile;
    else if (S_ISFIFO(st.st_mode))
      failure = try_for_writer(fd.get(), held);
    if (!failure.failed() && !S_ISREG(st.st_mode)) {
      int flags = ::fcntl(fd.get(), F_GETFL);
      if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        failure = failed(errno);
    }
    if (failure.failed()) return failure;
    stream = std::make_unique<PosixReadStream>(
        std::move(fd), S_ISREG(st.st_mode) ? static_cast<std::int64_t>(st.st_size) : -1,
        identity_of(st), std::move(held));
    return {};
  }

  FileFailure check_writable(std::string_view name, const FileStatus&) override {
    const std::string n(name);
    return ::faccessat(fd_.get(), n.c_str(), W_OK, AT_EACCESS) == 0 ? FileFailure{} : failed(errno);
  }

  FileFailure open_direct(std::string_view name, const FileStatus& status,
                          std::unique_ptr<WritableFile>& file) override {
    const std::string n(name);
    // Opened without waiting, so a FIFO nobody reads fails at once.
    constexpr int kWrite = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    ScopedFd fd(::openat(fd_.get(), n.c_str(), kWrite | O_NOFOLLOW));
    if (!fd && errno == ELOOP && on_proc(fd_.get())) {
      // /dev/stdout and its kind: the very stream this process holds, at
      // its offset and with its flags, left blocking as the process got it.
      // That descriptor is the process's, never closed here.
      int own = -1;
      if (own_descriptors(fd_.get()) && (own = descriptor_named(name)) >= 0)
        return write_to(own, status, file);
      fd.reset(::openat(fd_.get(), n.c_str(), kWrite));
    }
    if (!fd) {
      if (errno == ENXIO && status.kind == FileKind::kFifo)
        return {Failure::kFifoWithoutReader, {}};
      return failed_open(errno);
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !(identity_of(st) == status.identity))
      return {Failure::kChanged, {}};
    file = std::make_unique<PosixDirectFile>(std::move(fd));
    return {};
  }

  FileFailure create_claimed(std::string_view name, const FileStatus* replaced,
                             std::unique_ptr<ClaimedFile>& file) override {
    const std::string n(name);
    // Set-user-id, set-group-id and sticky bits are never carried over: a
    // screen is text, and the bits would make it a program of its owner's.
    const mode_t kept = replaced != nullptr ? static_cast<mode_t>(replaced->permissions & 0777) : 0;
    // A new screen gets what a plain create under the umask gives. A
    // replacement of the run's own screen is made with its permissions at
    // once; any other stays private until it has the old owner and mode.
    const bool own =
        replaced != nullptr && replaced->owner == ::geteuid() && replaced->group == ::getegid();
    mode_t mode = replaced == nullptr ? 0666 : own ? kept : S_IRUSR | S_IWUSR;
    ScopedFd fd(
        ::openat(fd_.get(), n.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
    if (!fd) return errno == EEXIST ? FileFailure{Failure::kExists, {}} : failed(errno);
    // A run clearing leftovers that got to the file first removes it: a
    // new name then. A file system without locks leaves the file unlocked,
    // and such leftovers are never removed.
    struct stat opened, named;
    bool taken_away = !try_lock(fd.get(), F_WRLCK) && (errno == EACCES || errno == EAGAIN);
    if (taken_away || ::fstat(fd.get(), &opened) != 0 ||
        ::fstatat(fd_.get(), n.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !same_file(opened, named))
      return {Failure::kExists, {}};
    if (replaced != nullptr) {
      // Owner and group first: a change of owner may clear mode bits. Only
      // what differs is changed.
      bool chowned = false;
      if (opened.st_uid != replaced->owner || opened.st_gid != replaced->group) {
        chowned = true;
        if (::fchown(fd.get(), replaced->owner, replaced->group) != 0 &&
            ::fchown(fd.get(), static_cast<uid_t>(-1), replaced->group) != 0) {
          // Neither may this process give: the screen keeps the run's own.
        }
      }
      if ((chowned || (opened.st_mode & 07777) != kept) && ::fchmod(fd.get(), kept) != 0) {
        FileFailure why = failed(errno);
        ::unlinkat(fd_.get(), n.c_str(), 0);
        return why;
      }
    }
    file = std::make_unique<PosixClaimedFile>(fd_.get(), std::move(fd), n);
    return {};
  }

  // A copy of the own descriptor `fd`, which must be open for writing and
  // still be the file `status` describes.
  static FileFailure write_to(int fd, const FileStatus& status,
                              std::unique_ptr<WritableFile>& file) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return failed(errno);
    if ((flags & O_ACCMODE) == O_RDONLY) return {Failure::kReadOnlyStream, {}};
    ScopedFd copy(::fcntl(fd, F_DUPFD_CLOEXEC, 3));
    if (!copy) return failed(errno);
    struct stat st;
    if (::fstat(copy.get(), &st) != 0 || !(identity_of(st) == status.identity))
      return {Failure::kChanged, {}};
    file = std::make_unique<PosixDirectFile>(std::move(copy));
    return {};
  }

  std::vector<std::string> list() override {
    std::vector<std::string> names;
    ScopedFd fd(::openat(fd_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) return names;
    // The stream owns the descriptor once it is made, and closes it.
    DIR* dir = ::fdopendir(fd.get());
    if (dir == nullptr) return names;
    fd.release();
    while (const struct dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
    ::closedir(dir);
    return names;
  }

  void remove_unclaimed(std::string_view name, const std::vector<std::string>& owners) override {
    const std::string n(name);
    struct stat named;
    // A device is never opened, not even to look at it.
    if (::fstatat(fd_.get(), n.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(named.st_mode))
      return;
    ScopedFd fd(
        ::openat(fd_.get(), n.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd) return;
    struct stat opened;
    // The lock is held while the name is checked and removed, so a run that
    // has just created the file cannot take it meanwhile; it picks a new name.
    const auto allowed = [&] {
      return owners.empty() ||
             std::find(owners.begin(), owners.end(), std::to_string(opened.st_uid)) != owners.end();
    };
    if (::fstat(fd.get(), &opened) == 0 && same_file(opened, named) && allowed() &&
        try_lock(fd.get(), F_RDLCK) &&
        ::fstatat(fd_.get(), n.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        same_file(opened, named))
      ::unlinkat(fd_.get(), n.c_str(), 0);
  }

  void remove(std::string_view name) override {
    const std::string n(name);
    ::unlinkat(fd_.get(), n.c_str(), 0);
  }

  bool busy(std::string_view) override { return false; }

  void sync() override {
    ScopedFd fd(::openat(fd_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) return;
    (void)::fsync(fd.get());
  }

  bool still_at(std::string_view path) override {
    if (path.empty() || path.front() != '/') return false;
    const std::string p(path);
#ifdef BRIVALTO_HAVE_OPENAT2
    // One lookup that follows no link: the path leads to this very folder.
    // Far cheaper than the kernel's own link to the descriptor, whose
    // first reading in a process builds its entries in /proc.
    struct open_how how {};
    how.flags = kFolderOpen;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    ScopedFd there(static_cast<int>(::syscall(SYS_openat2, AT_FDCWD, p.c_str(), &how, sizeof how)));
    if (there) {
      struct stat found;
      return ::fstat(there.get(), &found) == 0 && identity_known() && same_file(found, identity_);
    }
    // Anything but a kernel or emulator without the call is an answer.
    if (errno != ENOSYS && errno != EPERM && errno != EINVAL && errno != E2BIG) return false;
#endif
    // The kernel spells an open folder's present path on its own link.
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd_.get());
    char buffer[PATH_MAX];
    const ssize_t got = ::readlink(link, buffer, sizeof buffer);
    return got > 0 && static_cast<std::size_t>(got) == path.size() &&
           std::memcmp(buffer, path.data(), path.size()) == 0;
  }

  std::intptr_t termination_handle() const override { return fd_.get(); }
  std::string termination_name(std::string_view name) const override { return std::string(name); }

 private:
  // The folder's device and inode, which stay its own while it is open.
  bool identity_known() {
    if (!identity_read_) identity_read_ = ::fstat(fd_.get(), &identity_) == 0;
    return identity_read_;
  }

  ScopedFd fd_;
  struct stat identity_ {};
  bool identity_read_ = false;
};

// One of the account files (/etc/passwd, /etc/group, /etc/gshadow), read
// directly and whole: a fully static executable cannot ask the name
// service, and a record past any bound would go unseen.
AccountFile account_file(const char* path) {
  AccountFile file;
  ScopedFd fd(::open(path, O_RDONLY | O_CLOEXEC));
  if (!fd) return file;
  char buffer[16384];
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      file.state = AccountFile::State::kBroken;
      return file;
    }
    if (got == 0) break;
    file.text.append(buffer, static_cast<std::size_t>(got));
  }
  file.state = AccountFile::State::kRead;
  return file;
}

// A name from an account file with its number, or the number alone where
// the file does not tell.
std::string named(const char* path, std::uint32_t number) {
  const auto file = account_lines(account_file(path).text);
  const auto* line = line_with(file, 2, number);
  const std::string digits = std::to_string(number);
  return line != nullptr ? (*line)[0] + " (" + digits + ")" : digits;
}

std::uint32_t effective_user() { return static_cast<std::uint32_t>(::geteuid()); }

class PosixFileSystem final : public FileSystem {
 public:
  const PathSyntax& syntax() const override { return posix_path_syntax(); }
  bool same_name(std::string_view a, std::string_view b) const override { return a == b; }

  FileFailure open_root(std::string_view root, std::unique_ptr<Folder>& folder) override {
    ScopedFd fd(::open(root.empty() ? "." : "/", kFolderOpen));
    if (!fd) return failed(errno);
    folder = std::make_unique<PosixFolder>(std::move(fd));
    return {};
  }

  std::string current_folder_name() override {
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
  }

  // Owners are account numbers; root's is 0.
  std::string owner(const FileStatus& status) const override {
    return std::to_string(status.owner);
  }
  std::string run_account() const override { return std::to_string(effective_user()); }
  std::vector<std::string> root_accounts() const override { return {"0"}; }
  std::string owner_name(const FileStatus& status) const override {
    return named("/etc/passwd", status.owner);
  }
  std::string run_account_name() const override { return named("/etc/passwd", effective_user()); }

  bool has_numbered_owners() const override { return true; }
  std::string group_name(std::uint32_t group) const override { return named("/etc/group", group); }
  bool is_private_group(std::uint32_t group) const override {
    // An unprivileged run cannot read /etc/gshadow, and goes by the others.
    return is_private_group_in(account_file("/etc/passwd"), account_file("/etc/group"),
                               account_file("/etc/gshadow"), effective_user(), group);
  }

  bool random_bytes(unsigned char* bytes, std::size_t count) override {
    return ::getentropy(bytes, count) == 0;
  }

  void pause_milliseconds(int milliseconds) override {
    struct timespec pause = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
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

void remove_at_termination(std::intptr_t folder, const char* name) {
  ::unlinkat(static_cast<int>(folder), name, 0);
}

}  // namespace brivalto::platform
