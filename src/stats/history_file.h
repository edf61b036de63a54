// Reading a mailer history file for listing.
#ifndef BRIVALTO_STATS_HISTORY_FILE_H_
#define BRIVALTO_STATS_HISTORY_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files/readable_file.h"
#include "platform/file_system.h"
#include "stats/history_record.h"

namespace brivalto::stats {

// The file's first record is never listed. Counting and positioning use the
// file's size and a seek, so a long history costs no more than a short one;
// a trailing piece shorter than a record is never a record.
class HistoryFile {
 public:
  explicit HistoryFile(files::RunFiles& files) : file_(files) {}
  // Opens a regular file for reading; false when it cannot be opened.
  bool open(const std::string& path);
  // Passes over the first record and then over all but the last `maximum`
  // of the records after it; none remain for 0 or a negative maximum.
  // Exactly the records counted now are delivered: a mailer appending
  // meanwhile adds nothing to this run.
  void position(std::int16_t maximum);
  // The next record in file order; false when the counted records are
  // delivered, or earlier when the file ends or a read fails.
  bool next(HistoryRecord& record);
  // How many of the counted records are still to be delivered.
  std::int64_t remaining() const { return remaining_; }
  // How many records after the first the file held when position() counted
  // them, those passed over for the maximum included.
  std::int64_t held() const { return held_; }
  // The bytes after the last whole record when position() measured the
  // file: a piece that is no record, as a full disk or a cut copy leaves.
  std::int64_t trailing_bytes() const { return trailing_; }
  // Whether a read failed, so that the records delivered are not all there
  // are: a screen of them would pass for a complete one.
  bool read_failed() const { return read_failed_; }
  void close() { file_.close(); }
  // Why open or a read failed.
  const platform::FileFailure& failure() const { return file_.failure(); }

 private:
  files::ReadableFile file_;
  std::int64_t remaining_ = 0;  // records still to deliver
  std::int64_t held_ = 0;       // records after the first, as counted
  std::int64_t trailing_ = 0;   // bytes after the last whole record
  bool read_failed_ = false;
  std::vector<unsigned char> block_;
  std::size_t block_at_ = 0;  // next unread byte of block_
};

}  // namespace brivalto::stats

#endif  // BRIVALTO_STATS_HISTORY_FILE_H_
