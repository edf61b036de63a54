// Shared by the fuzz targets: a private scratch directory and screen checks.
#ifndef BRIVALTO_FUZZ_FUZZ_SUPPORT_H_
#define BRIVALTO_FUZZ_FUZZ_SUPPORT_H_

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace brivalto::fuzz {

// One directory per fuzzing process, removed with everything in it when the
// process ends normally (libFuzzer leaves through exit()) or on a broken
// invariant. A crash, a timeout or a kill ends the process without that, so
// the directory holds a lock file its process keeps locked: every fuzzing
// process first removes the directories of this naming whose lock it can
// take, which no live process holds.
class Scratch {
 public:
  static Scratch& instance() {
    static Scratch scratch;
    return scratch;
  }

  const std::string& path() const { return path_; }

  void remove() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    path_.clear();
    if (lock_ >= 0) ::close(lock_);
    lock_ = -1;
  }

  ~Scratch() { remove(); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

 private:
  static constexpr std::string_view kRoot = "/tmp";
  static constexpr std::string_view kPrefix = "brivalto-fuzz.";

  Scratch() {
    remove_leftovers();
    std::string pattern = std::string(kRoot) + "/" + std::string(kPrefix) + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    // Locked before it takes its name, so no sweeping process ever finds
    // the lock file of a live run unlocked.
    const std::string fresh = pattern + "/.lock-new";
    lock_ = ::open(fresh.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (lock_ < 0 || ::flock(lock_, LOCK_EX) != 0 ||
        ::rename(fresh.c_str(), (pattern + "/.lock").c_str()) != 0)
      std::abort();
    path_ = pattern;
  }

  static void remove_leftovers() {
    std::error_code error;
    std::filesystem::directory_iterator it(kRoot, error), end;
    for (; !error && it != end; it.increment(error)) {
      const std::string name = it->path().filename().string();
      if (name.rfind(kPrefix, 0) != 0) continue;
      const std::string dir = it->path().string();
      struct stat st;
      if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        continue;
      // No lock file: not made this way, or still being made.
      int fd = ::open((dir + "/.lock").c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
      if (fd < 0) continue;
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
      }
      ::close(fd);
    }
  }

  std::string path_;
  int lock_ = -1;
};

inline const std::string& scratch_directory() { return Scratch::instance().path(); }

inline void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A broken invariant is a crash for the fuzzer, which keeps the input.
inline void check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    Scratch::instance().remove();
    std::abort();
  }
}

// Where two byte strings first differ, shown around that place, for the
// report of a broken invariant.
inline void show_difference(const char* what, const std::string& expected,
                            const std::string& actual) {
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  std::size_t from = at < 40 ? 0 : at - 40;
  auto escaped = [](const std::string& s, std::size_t begin) {
    std::string out;
    for (std::size_t i = begin; i < s.size() && i < begin + 120; ++i) {
      unsigned char b = static_cast<unsigned char>(s[i]);
      char hex[8];
      if (b >= 0x20 && b < 0x7F && b != '\\') {
        out += static_cast<char>(b);
      } else {
        std::snprintf(hex, sizeof hex, "\\x%02X", b);
        out += hex;
      }
    }
    return out;
  };
  std::fprintf(stderr, "%s: first difference at byte %zu (expected %zu bytes, got %zu)\n", what, at,
               expected.size(), actual.size());
  std::fprintf(stderr, "  expected: %s\n  actual:   %s\n", escaped(expected, from).c_str(),
               escaped(actual, from).c_str());
}

inline void check_equal(const std::string& expected, const std::string& actual, const char* what) {
  if (expected != actual) show_difference(what, expected, actual);
  check(expected == actual, what);
}

// Columns a line covers on an ANSI terminal: display sequences take none.
inline int visible_columns(const std::string& line) {
  int columns = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
      i += 2;
      while (i < line.size() && ((line[i] >= '0' && line[i] <= '9') || line[i] == ';')) ++i;
      continue;  // i is on the final byte
    }
    ++columns;
  }
  return columns;
}

// Lines without their CR LF; false when a CR or LF stands alone.
inline bool split_crlf(const std::string& text, std::vector<std::string>& lines) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      if (i + 1 >= text.size() || text[i + 1] != '\n') return false;
      lines.push_back(text.substr(start, i - start));
      start = i + 2;
      ++i;
    } else if (text[i] == '\n') {
      return false;
    }
  }
  return start == text.size();
}

}  // namespace brivalto::fuzz

#endif  // BRIVALTO_FUZZ_FUZZ_SUPPORT_H_
