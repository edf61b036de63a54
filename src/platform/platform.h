// What the tool needs from the operating system: plain functions, a file to
// read, and the file-system primitives that replacing_file.h builds on. Each
// operating system has its own .cc beside this header (platform_posix.cc,
// platform_win32.cc); no system state shows here.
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
  kNotFound,               // the file, or a directory on its path, is missing
  kAccessDenied,           // no permission for the file itself
  kDirectoryAccessDenied,  // no permission to create a file in its directory
  kIsDirectory,
  kNotADirectory,   // a part of the path is a file, not a directory
  kNotRegularFile,  // a device, pipe or socket where a file is needed
  kProtected,       // one of the files the caller said are never written
  kFifoWithoutReader,
  kInUse,        // another program holds the file open
  kInvalidName,  // a character or form the system's names cannot take
  kDiskFull,
  kFileTooLarge,  // the file-size limit of the process was reached
  kReadOnlyFileSystem,
  kIoError,
  kNameTooLong,
  kLinkLoop,
  kNoName,  // an empty path, or one that ends in a separator
  kExists,  // an exclusive create found the name taken
  kOther,
};

// A failure with the part of the path at fault, where that is not the path
// itself: the first missing directory (kNotFound), the file standing where
// a directory should (kNotADirectory), the directory a file could not be
// created in (kDirectoryAccessDenied). Found when the call fails, so the
// words for it need not look at the disk again.
struct FileFailure {
  Failure why = Failure::kNone;
  std::string part;

  bool failed() const { return why != Failure::kNone; }
  bool operator==(const FileFailure&) const = default;
};

// The primitives a file that replaces another is made of, one implementation
// per system (system_file_system()) and a fault-injecting one for tests.
// Paths are in the tool's bytes; each call either succeeds or says why not.

enum class FileKind {
  kMissing,
  kRegular,
  kDirectory,
  kFifo,
  kDevice,  // any other file that is not a regular one
};

// Which file a path names, shared by all its names and hard links.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct FileStatus {
  FileKind kind = FileKind::kMissing;
  FileIdentity identity;
  // What a replacement carries over from the file it replaces, in the
  // system's own terms: mode, owner and group; or attributes.
  std::uint32_t mode = 0;
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
};

// What a file opened for reading may be.
enum class ReadAccept {
  kRegularOnly,  // a file that can be measured and positioned in
  // Also a pipe or device, read as a stream; a FIFO only while a program
  // has it open for writing or bytes wait in it (else kNotRegularFile).
  kAnyButDirectory,
};

// A file open for reading, closed on destruction.
class ReadStream {
 public:
  virtual ~ReadStream() = default;
  // Size in bytes, as it was when the file was opened or later; -1 when it
  // cannot be told.
  virtual std::int64_t size() const = 0;
  virtual bool seek(std::int64_t offset) = 0;
  // Up to `n` bytes, fewer only at the end; -1 on a read error, whose
  // reason goes to `failure`.
  virtual std::int64_t read(char* buffer, std::size_t n, FileFailure& failure) = 0;
};

// Bytes in memory, read as a file's content.
std::unique_ptr<ReadStream> bytes_stream(std::string bytes);

// A file being written: a temporary screen or a device written directly.
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  // All of `bytes`, or the reason why not.
  virtual FileFailure write(std::string_view bytes) = 0;
  // The content, and what the file is to keep once it has its name, on disk.
  virtual FileFailure sync() = 0;
  virtual FileFailure close() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Names. Where the last name of `path` begins (after its directory part,
  // separator or drive included); whether two names of one directory name
  // the same file.
  virtual bool is_separator(char c) const = 0;
  virtual std::size_t name_start(std::string_view path) const = 0;
  virtual bool same_name(std::string_view a, std::string_view b) const = 0;
  // The path a file made by this name gets: Windows drops the blanks and
  // dots that end the last name; elsewhere the name is taken as it is.
  virtual std::string name_as_created(std::string_view path) const = 0;

  // Follows symbolic links from `path` to the file they end at, which may
  // be missing; `target` is its path, `status` what is there.
  virtual FileFailure resolve(const std::string& path, std::string& target, FileStatus& status) = 0;
  // The status of `path`, links followed.
  virtual FileFailure status(const std::string& path, FileStatus& status) = 0;
  // Opens `path` for reading; a pipe named where a regular file is wanted
  // never blocks.
  virtual FileFailure open_read(const std::string& path, ReadAccept accept,
                                std::unique_ptr<ReadStream>& stream) = 0;
  // Whether an open for writing of the existing `target` would be allowed;
  // another program holding it open is no reason to refuse.
  virtual FileFailure check_writable(const std::string& target, const FileStatus& status) = 0;
  // Whether two paths of files that do not exist yet would make the same file.
  virtual bool same_place(const std::string& a, const std::string& b) = 0;
  // Opens a device or pipe for writing as it is; a pipe nobody reads fails
  // at once.
  virtual FileFailure open_direct(const std::string& target, const FileStatus& status,
                                  std::unique_ptr<WritableFile>& file) = 0;

  virtual bool random_bytes(unsigned char* bytes, std::size_t count) = 0;
  // Creates `path`, which must not exist (kExists when it does), and claims
  // it: until it is closed or renamed, remove_unclaimed leaves it alone. It
  // gets what `replaced` carries over, or a new file's defaults.
  virtual FileFailure create_claimed(const std::string& path, const FileStatus* replaced,
                                     std::unique_ptr<WritableFile>& file) = 0;
  // The names in a directory ("" for the current one); none when it cannot
  // be read.
  virtual std::vector<std::string> list(const std::string& directory) = 0;
  // Removes the regular file `path` unless someone has claimed it.
  virtual void remove_unclaimed(const std::string& path) = 0;
  virtual void remove(const std::string& path) = 0;
  // Puts the synced `temporary` in the place of `target`, keeping what the
  // system keeps of a replaced file, and closes `file`. kInUse when another
  // program holds the target and a later try may get through.
  virtual FileFailure replace(WritableFile& file, const std::string& temporary,
                              const std::string& target, bool target_exists) = 0;
  // Whether another program still holds `path` so that replacing it fails.
  virtual bool busy(const std::string& path) = 0;
  virtual void pause_milliseconds(int milliseconds) = 0;
  // Makes the names in `directory` durable.
  virtual void sync_directory(const std::string& directory) = 0;
  // The kind of what `path` names, links followed; kMissing also when it
  // cannot be told.
  virtual FileKind kind(const std::string& path) = 0;
  // The directory `path` lies in, links resolved, for naming it.
  virtual std::string directory_named(const std::string& path) = 0;

  // While held, the termination handlers (signals, console events) wait, so
  // they never see a temporary file half registered.
  virtual void hold_termination() = 0;
  virtual void release_termination() = 0;
};

// The running system's file system.
FileSystem& system_file_system();

// A file opened for reading, with the reason of its last failure. Closed by
// close() or on destruction.
class ReadableFile {
 public:
  using Accept = ReadAccept;

  explicit ReadableFile(FileSystem& fs = system_file_system()) : fs_(fs) {}

  // False when the path cannot be opened or names a kind of file refused.
  bool open(const std::string& path, Accept accept);
  // Takes `bytes` as the content of an open file.
  void open_bytes(std::string bytes) { stream_ = bytes_stream(std::move(bytes)); }
  // Size in bytes (see ReadStream::size), or -1 when it cannot be told.
  std::int64_t size() const { return stream_ ? stream_->size() : -1; }
  bool seek(std::int64_t offset) { return stream_ && stream_->seek(offset); }
  // Reads up to `n` bytes, fewer only at the end of the file.
  // Returns the count read, or -1 on a read error.
  std::int64_t read(char* buffer, std::size_t n) {
    return stream_ ? stream_->read(buffer, n, failure_) : -1;
  }
  void close() { stream_.reset(); }
  // Why the last open or read failed.
  const FileFailure& failure() const { return failure_; }

 private:
  FileSystem& fs_;
  std::unique_ptr<ReadStream> stream_;
  FileFailure failure_;
};

// The directory `path` lies in, without the separator that ends it unless it
// is a root; "" for the current directory.
std::string parent_directory(const FileSystem& fs, const std::string& path);

// The failure `why` of `path`, with the part at fault looked up where the
// class leaves it open.
FileFailure locate_failure(FileSystem& fs, Failure why, const std::string& path);

}  // namespace brivalto::platform

#endif  // BRIVALTO_PLATFORM_PLATFORM_H_
