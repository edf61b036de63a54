// A file opened for reading by its path, links followed by the owner rule.
//
// Our words: a "second name" is a further hard link (files/locate.h).
#ifndef BRIVALTO_FILES_READABLE_FILE_H_
#define BRIVALTO_FILES_READABLE_FILE_H_

#include <cstdint>
#include <memory>
#include <string>

#include "files/run_files.h"
#include "platform/file_system.h"

namespace brivalto::files {

// Bytes in memory, read as a file's content.
std::unique_ptr<platform::ReadStream> bytes_stream(std::string bytes);

// A file opened for reading, with the reason of its last failure. Closed by
// close() or on destruction.
class ReadableFile {
 public:
  using Accept = platform::ReadAccept;

  explicit ReadableFile(RunFiles& files) : files_(files) {}

  // Who may have put the file there for the run to read.
  enum class Trust {
    kAny,
    // Only root and the run's own account (see judge_trust()).
    kRootOrOwnAccount,
  };

  // False when the path cannot be opened, names a kind of file refused, or
  // a file another account gave a second name in its folder.
  bool open(const std::string& path, Accept accept, Trust trust = Trust::kAny);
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
  // Why the last open or read failed; set_failure() for what a reader
  // finds wrong with what it read.
  const platform::FileFailure& failure() const { return failure_; }
  void set_failure(platform::FileFailure failure) { failure_ = std::move(failure); }

 private:
  RunFiles& files_;
  std::unique_ptr<platform::ReadStream> stream_;
  platform::FileFailure failure_;
};

}  // namespace brivalto::files

#endif  // BRIVALTO_FILES_READABLE_FILE_H_
