/*
 * Serves a string in memory through the stream interface that opened files use, and has a readable
 * file keep the stream and failure its file system gives.
 */
#include <algorithm>
#include <cstring>

#include "platform/platform.h"

namespace brivalto::platform {

namespace {

class BytesStream final : public ReadStream {
 public:
  explicit BytesStream(std::string bytes) : bytes_(std::move(bytes)) {}

  std::int64_t size() const override { return static_cast<std::int64_t>(bytes_.size()); }
  // An offset past the end is accepted; the next read then returns 0.
  bool seek(std::int64_t offset) override {
    if (offset < 0) return false;
    at_ = static_cast<std::size_t>(offset);
    return true;
  }
  std::int64_t read(char* buffer, std::size_t n, FileFailure&) override {
    // Comparing first keeps the unsigned subtraction from wrapping past the end. With 10 bytes, at
    // 8, asking for 16 gives 2.
    std::size_t count = at_ < bytes_.size() ? std::min(n, bytes_.size() - at_) : 0;
    if (count > 0) std::memcpy(buffer, bytes_.data() + at_, count);
    at_ += count;
    return static_cast<std::int64_t>(count);
  }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

}  // namespace

std::unique_ptr<ReadStream> bytes_stream(std::string bytes) {
  return std::make_unique<BytesStream>(std::move(bytes));
}

bool ReadableFile::open(const std::string& path, Accept accept) {
  // An earlier stream is let go before the new open.
  stream_.reset();
  failure_ = fs_.open_read(path, accept, stream_);
  return !failure_.failed();
}

}  // namespace brivalto::platform
