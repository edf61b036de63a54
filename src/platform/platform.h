// What the tool needs from the operating system, behind plain functions and
// two small file classes. Everything POSIX-specific lives in the .cc beside
// this header, so that another platform needs only another .cc.
#ifndef BRIVALTO_PLATFORM_PLATFORM_H_
#define BRIVALTO_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brivalto::platform {

// Process: a closed standard output or a file-size limit must turn into a
// failed write, which the run handles, rather than end the process with a
// half-written temporary file left behind.
void keep_running_on_write_signals();

// Console.
bool stdout_is_terminal();
// Whether the user's locale (LC_ALL, LC_CTYPE, LANG) encodes text as UTF-8.
bool locale_uses_utf8();
// Writes all bytes to standard output; a closed output is not an error here.
void write_stdout(std::string_view bytes);

// Clock: today's local date, as the C library's broken-down time holds it.
struct LocalDate {
  int day;    // 1 to 31
  int month;  // 0 to 11
  int years_since_1900;
};
LocalDate local_date_today();

// A file opened for reading. Closed by close() or on destruction.
class ReadableFile {
 public:
  enum class Accept {
    kRegularOnly,      // a file that can be measured and positioned in
    kAnyButDirectory,  // also a pipe or device, read as a stream
  };

  ReadableFile() = default;
  ~ReadableFile();
  ReadableFile(const ReadableFile&) = delete;
  ReadableFile& operator=(const ReadableFile&) = delete;

  // False when the path cannot be opened or names a kind of file refused.
  bool open(const std::string& path, Accept accept);
  // Current size in bytes, or -1 when it cannot be told.
  std::int64_t size() const;
  bool seek(std::int64_t offset);
  // Reads up to `n` bytes, fewer only at the end of the file.
  // Returns the count read, or -1 on a read error.
  std::int64_t read(char* buffer, std::size_t n);
  void close();

 private:
  int fd_ = -1;
};

// A file that takes the place of an existing one only when it is complete.
//
// The new content goes to a temporary file beside the target, which is
// renamed over it by commit(). The target keeps its permission bits and,
// where the process may set them, its owner and group. A symbolic link is
// kept and the file it points to is replaced. A target that is not a regular
// file (a device, a pipe) is written directly. Nothing is left behind when a
// step fails or the object is destroyed without commit().
class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // False, with nothing written anywhere, when `path` is empty, names a
  // directory, lies in a missing directory or under a regular file, or is
  // the same file as one of `protected_paths` (which are never written).
  bool open(const std::string& path, const std::vector<std::string>& protected_paths);
  // Buffered; the first failure is kept and reported by commit().
  void write(std::string_view bytes);
  // Writes out, syncs, closes and renames. False when any step failed; the
  // target is then as it was before open().
  bool commit();
  // Drops the new content.
  void discard();

 private:
  bool flush();

  int fd_ = -1;
  bool direct_ = false;
  bool failed_ = false;
  std::string temp_path_;
  std::string target_path_;
  std::string buffer_;
};

}  // namespace brivalto::platform

#endif  // BRIVALTO_PLATFORM_PLATFORM_H_
