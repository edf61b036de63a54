// POSIX implementation of the platform interface.
#include <fcntl.h>
#include <langinfo.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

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
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof link) return false;
    std::string next(link, static_cast<std::size_t>(n));
    target = next.front() == '/' ? next : join(directory_of(target), next);
  }
  return false;  // a loop of links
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

}  // namespace

void keep_running_on_write_signals() {
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

bool stdout_is_terminal() { return ::isatty(STDOUT_FILENO) == 1; }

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

LocalDate local_date_today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return {local.tm_mday, local.tm_mon, local.tm_year};
}

// ReadableFile

ReadableFile::~ReadableFile() { close(); }

bool ReadableFile::open(const std::string& path, Accept accept) {
  close();
  int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY;
  // A pipe named as a history file must not block the run.
  if (accept == Accept::kRegularOnly) flags |= O_NONBLOCK;
  int fd = ::open(path.c_str(), flags);
  if (fd < 0) return false;
  struct stat st;
  bool wanted = ::fstat(fd, &st) == 0 &&
                (accept == Accept::kRegularOnly ? S_ISREG(st.st_mode) : !S_ISDIR(st.st_mode));
  if (!wanted) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

std::int64_t ReadableFile::size() const {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

bool ReadableFile::seek(std::int64_t offset) {
  return fd_ >= 0 && ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) == offset;
}

std::int64_t ReadableFile::read(char* buffer, std::size_t n) {
  if (fd_ < 0) return -1;
  std::size_t done = 0;
  while (done < n) {
    ssize_t got = ::read(fd_, buffer + done, n - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<std::int64_t>(done);
}

void ReadableFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// ReplacingFile

ReplacingFile::~ReplacingFile() { discard(); }

bool ReplacingFile::open(const std::string& path, const std::vector<std::string>& protected_paths) {
  discard();
  failed_ = false;
  // An empty name or one that ends in a separator names no file.
  if (path.empty() || path.back() == '/') return false;

  std::string target;
  bool exists = false;
  struct stat st;
  if (!follow_links(path, target, exists, st)) return false;
  if (target.empty() || target.back() == '/') return false;

  if (exists) {
    if (S_ISDIR(st.st_mode)) return false;
    // What a plain create could not open for writing is not replaced either.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return false;
    for (const std::string& other : protected_paths) {
      struct stat other_st;
      if (::stat(other.c_str(), &other_st) == 0 && other_st.st_dev == st.st_dev &&
          other_st.st_ino == st.st_ino)
        return false;
    }
  } else {
    std::string place = place_of(target);
    if (place.empty()) return false;  // missing directory, or under a file
    for (const std::string& other : protected_paths)
      if (place_of(other) == place) return false;
  }

  if (exists && !S_ISREG(st.st_mode)) {
    // Devices and pipes cannot be replaced; they are what the user wants written.
    int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    fd_ = fd;
    direct_ = true;
    target_path_ = target;
    return true;
  }

  std::string suffix;
  int fd = -1;
  std::string temp;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    if (!random_suffix(suffix)) return false;
    temp = join(directory_of(target), "." + name_of(target) + "." + suffix + ".tmp");
    // A new screen gets what a plain create under the umask gives.
    mode_t mode = exists ? S_IRUSR | S_IWUSR : 0666;
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;

  if (exists) {
    // Owner and group first: a change of owner may clear mode bits.
    if (::fchown(fd, st.st_uid, st.st_gid) != 0)
      (void)::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
    if (::fchmod(fd, st.st_mode & 07777) != 0) {
      ::close(fd);
      ::unlink(temp.c_str());
      return false;
    }
  }
  fd_ = fd;
  direct_ = false;
  temp_path_ = temp;
  target_path_ = target;
  return true;
}

void ReplacingFile::write(std::string_view bytes) {
  if (fd_ < 0 || failed_) return;
  buffer_.append(bytes);
  if (buffer_.size() >= (1u << 16)) flush();
}

bool ReplacingFile::flush() {
  if (!failed_ && !write_all(fd_, buffer_.data(), buffer_.size())) failed_ = true;
  buffer_.clear();
  return !failed_;
}

bool ReplacingFile::commit() {
  if (fd_ < 0) return false;
  bool ok = flush();
  if (ok && !direct_ && ::fsync(fd_) != 0) ok = false;
  if (::close(fd_) != 0) ok = false;
  fd_ = -1;
  if (direct_) return ok;
  if (ok && ::rename(temp_path_.c_str(), target_path_.c_str()) != 0) ok = false;
  if (!ok) {
    ::unlink(temp_path_.c_str());
    temp_path_.clear();
    return false;
  }
  temp_path_.clear();
  // Make the rename itself durable; the screen is complete either way.
  std::string directory = directory_of(target_path_);
  int dir_fd =
      ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    (void)::fsync(dir_fd);
    ::close(dir_fd);
  }
  return true;
}

void ReplacingFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_path_.empty()) ::unlink(temp_path_.c_str());
  temp_path_.clear();
  buffer_.clear();
}

}  // namespace brivalto::platform
