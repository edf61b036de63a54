// What the tool needs from the operating system, behind plain functions and
// two small file classes. Each operating system has its own .cc beside this
// header (platform_posix.cc, platform_win32.cc); no system state shows here.
#ifndef BRIVALTO_PLATFORM_PLATFORM_H_
#define BRIVALTO_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "date.h"

namespace brivalto::platform {

// Process: called first thing in main. Standard streams that were closed
// are opened on the null device, so no file of the run can take their
// place; a closed standard output or a file-size limit turns into a failed
// write rather than ending the process with a temporary file left behind.
// SIGTERM, SIGINT, SIGHUP and SIGQUIT, unless ignored by the caller, first
// remove the temporary screen file being written and then end the process
// as they would have.
void prepare_process();

// The arguments after the program's name, in the bytes the tool takes text
// in: on Windows the OEM code page, as paths in the configuration (the C
// runtime's argv has the ANSI code page); elsewhere as they came.
std::vector<std::string> command_line_arguments(int argc, char** argv);

// Console.
bool stdout_is_terminal();
bool stderr_is_terminal();
// Whether the user's locale (LC_ALL, LC_CTYPE, LANG) encodes text as UTF-8.
// Always on Windows, whose console takes Unicode whatever its code page.
bool locale_uses_utf8();
// Write all bytes; a closed stream is not an error here.
void write_stdout(std::string_view bytes);
void write_stderr(std::string_view bytes);

// Clock: today's date in local time.
Date local_date_today();

// Why a file could not be opened, read or written, in terms a sysop can act
// on. The console turns it into words; the platform only classifies.
enum class Failure {
  kNone,
  kNotFound,              // the file, or a directory on its path, is missing
  kAccessDenied,          // no permission for the file itself
  kDirectoryAccessDenied, // no permission to create a file in its directory
  kIsDirectory,
  kNotADirectory,         // a part of the path is a file, not a directory
  kNotRegularFile,        // a device, pipe or socket where a file is needed
  kMailerFile,            // the screen path names one of the mailer's files
  kFifoWithoutReader,
  kDiskFull,
  kFileTooLarge,          // the file-size limit of the process was reached
  kReadOnlyFileSystem,
  kIoError,
  kNameTooLong,
  kLinkLoop,
  kNoName,                // an empty path, or one that ends in a separator
  kOther,
};

// A file opened for reading. Closed by close() or on destruction.
class ReadableFile {
 public:
  enum class Accept {
    kRegularOnly,      // a file that can be measured and positioned in
    // Also a pipe or device, read as a stream; a FIFO only while a program
    // has it open for writing or bytes wait in it (else kNotRegularFile).
    kAnyButDirectory,
  };

  ReadableFile();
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
  // Why the last open or read failed.
  Failure failure() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// A file that takes the place of an existing one only when it is complete.
//
// The new content goes to a temporary file beside the target, which is
// renamed over it by commit(). The target keeps its permission bits and,
// where the process may set them, its owner and group (on Windows: its
// attributes and security). A symbolic link is
// kept and the file it points to is replaced. A target that is not a regular
// file (a device, a pipe with a reader) is written directly. Nothing is left
// behind when a step fails, the object is destroyed without commit() or a
// termination signal ends the process. The temporary file is locked while it
// is written; open() removes unlocked ones of the same naming, which runs
// killed outright left behind.
class ReplacingFile {
 public:
  ReplacingFile();
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // False, with nothing written anywhere, when `path` is empty, names a
  // directory, lies in a missing directory or under a regular file, or is
  // the same file as one of `protected_paths` (which are never written),
  // or is a FIFO that no one reads.
  bool open(const std::string& path, const std::vector<std::string>& protected_paths);
  // Buffered; the first failure is kept and reported by commit().
  void write(std::string_view bytes);
  // Writes out, syncs, renames and closes. False when any step failed; the
  // target is then as it was before open().
  bool commit();
  // Why open or commit failed.
  Failure failure() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace brivalto::platform

#endif  // BRIVALTO_PLATFORM_PLATFORM_H_
