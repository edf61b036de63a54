// Reading a mailer history file for listing.
#ifndef BRIVALTO_STATS_HISTORY_FILE_H_
#define BRIVALTO_STATS_HISTORY_FILE_H_

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "stats/history_record.h"

namespace brivalto {

// The file's first record is always passed over. Counting and positioning
// use the file's size and a seek, so a long history costs no more than a
// short one; a trailing piece shorter than a record is never a record.
class HistoryFile {
 public:
  // Opens a regular file for reading; false when it cannot be opened.
  bool open(const std::string& path);
  // Reads the first record, which is never listed.
  void pass_first_record();
  // Leaves the last `maximum` records after the first to be delivered, or
  // all of them when there are not more; none for 0 or a negative maximum.
  void position(std::int16_t maximum);
  // The next record in file order; false at the end of the file. A read
  // error counts as the end.
  bool next(HistoryRecord& record);
  void close() { file_.close(); }

 private:
  platform::ReadableFile file_;
  bool at_end_ = false;
};

}  // namespace brivalto

#endif  // BRIVALTO_STATS_HISTORY_FILE_H_
