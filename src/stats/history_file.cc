#include "stats/history_file.h"

namespace brivalto {

namespace {
constexpr std::int64_t kRecord = static_cast<std::int64_t>(kHistoryRecordSize);
}

bool HistoryFile::open(const std::string& path) {
  at_end_ = false;
  return file_.open(path, platform::ReadableFile::Accept::kRegularOnly);
}

void HistoryFile::pass_first_record() {
  char bytes[kHistoryRecordSize];
  if (file_.read(bytes, sizeof bytes) != kRecord) at_end_ = true;
}

void HistoryFile::position(std::int16_t maximum) {
  // Records after the first: C.
  std::int64_t size = file_.size();
  std::int64_t count = size >= kRecord ? size / kRecord - 1 : 0;
  std::int64_t skip = count > maximum ? count - maximum : 0;
  std::int64_t offset = (1 + skip) * kRecord;
  if (size < 0 || !file_.seek(offset))
    at_end_ = true;
  else
    at_end_ = false;
}

bool HistoryFile::next(HistoryRecord& record) {
  if (at_end_) return false;
  unsigned char bytes[kHistoryRecordSize];
  if (file_.read(reinterpret_cast<char*>(bytes), sizeof bytes) != kRecord) {
    at_end_ = true;
    return false;
  }
  record = decode_history_record(bytes);
  return true;
}

}  // namespace brivalto
