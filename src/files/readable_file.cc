#include "files/readable_file.h"

#include <algorithm>
#include <cstring>

#include "files/locate.h"
#include "files/trust.h"

namespace brivalto::files {

using platform::Failure;
using platform::FileKind;

namespace {

class BytesStream final : public platform::ReadStream {
 public:
  explicit BytesStream(std::string bytes) : bytes_(std::move(bytes)) {}

  std::int64_t size() const override { return static_cast<std::int64_t>(bytes_.size()); }
  platform::FileIdentity identity() const override { return {}; }
  bool seek(std::int64_t offset) override {
    if (offset < 0) return false;
    at_ = static_cast<std::size_t>(offset);
    return true;
  }
  std::int64_t read(char* buffer, std::size_t n, platform::FileFailure&) override {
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

std::unique_ptr<platform::ReadStream> bytes_stream(std::string bytes) {
  return std::make_unique<BytesStream>(std::move(bytes));
}

bool ReadableFile::open(const std::string& path, Accept accept, Trust trust) {
  stream_.reset();
  failure_ = {};
  Location at;
  std::vector<WayStep> way;
  if (FileFailure f = locate(fs_, path, at, trust == Trust::kAny ? nullptr : &way); f.failed()) {
    failure_ = std::move(f);
    return false;
  }
  switch (at.status.kind) {
    case FileKind::kMissing:
      failure_.why = Failure::kNotFound;
      return false;
    case FileKind::kDirectory:
      failure_.why = Failure::kIsDirectory;
      return false;
    case FileKind::kSocket:
      failure_.why = Failure::kSocket;
      return false;
    default:
      break;
  }
  // "file/" names a folder that is a file.
  if (at.names_folder) {
    failure_.why = Failure::kNotADirectory;
    return false;
  }
  if (at.second_name) {
    failure_ = {Failure::kSecondName, at.path};
    failure_.who = fs_.owner_name(at.folder_owner);
    failure_.target_owner = fs_.owner_name(at.status);
    return false;
  }
  if (trust != Trust::kAny)
    if (FileFailure f = judge_trust(fs_, at, way); f.failed()) {
      failure_ = std::move(f);
      return false;
    }
  if (FileFailure f = at.folder->open_read(at.name, accept, stream_); f.failed()) {
    failure_ = std::move(f);
    return false;
  }
  // Put in its place since it was looked at: not the file the path led to.
  if (!(stream_->identity() == at.status.identity)) {
    stream_.reset();
    failure_.why = Failure::kChanged;
    return false;
  }
  return true;
}

}  // namespace brivalto::files
