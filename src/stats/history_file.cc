#include "stats/history_file.h"

#include <algorithm>

namespace brivalto::stats {

namespace {
constexpr std::int64_t kRecord = static_cast<std::int64_t>(kHistoryRecordSize);
// Records read with one system call.
constexpr std::int64_t kBlockRecords = 1024;
}  // namespace

bool HistoryFile::open(const std::string& path) {
  remaining_ = 0;
  held_ = 0;
  trailing_ = 0;
  read_failed_ = false;
  block_.clear();
  block_at_ = 0;
  return file_.open(path, files::ReadableFile::Accept::kRegularOnly);
}

void HistoryFile::position(std::int16_t maximum) {
  block_.clear();
  block_at_ = 0;
  remaining_ = 0;
  held_ = 0;
  std::int64_t size = file_.size();
  trailing_ = size > 0 ? size % kRecord : 0;
  if (size < kRecord) return;
  // The records after the first, and those of them that stay.
  std::int64_t after_first = size / kRecord - 1;
  held_ = after_first;
  std::int64_t kept = std::clamp<std::int64_t>(maximum, 0, after_first);
  if (file_.seek((1 + after_first - kept) * kRecord)) remaining_ = kept;
}

bool HistoryFile::next(HistoryRecord& record) {
  if (remaining_ <= 0) return false;
  if (block_at_ + kHistoryRecordSize > block_.size()) {
    // Only whole records count; a short read means the file was cut.
    std::int64_t wanted = std::min(remaining_, kBlockRecords) * kRecord;
    block_.resize(static_cast<std::size_t>(wanted));
    std::int64_t got = file_.read(reinterpret_cast<char*>(block_.data()), block_.size());
    if (got < 0) read_failed_ = true;
    if (got >= 0 && got < wanted) {
      // Fewer records than were counted: the file shrank or was cut under
      // the run, and what is left is not the calls it counted.
      read_failed_ = true;
      file_.set_failure({platform::Failure::kChanged, {}});
    }
    block_.resize(got > 0 ? static_cast<std::size_t>(got - got % kRecord) : 0);
    block_at_ = 0;
    if (block_.empty()) {
      remaining_ = 0;
      return false;
    }
  }
  decode_history_record(block_.data() + block_at_, record);
  block_at_ += kHistoryRecordSize;
  --remaining_;
  return true;
}

}  // namespace brivalto::stats
