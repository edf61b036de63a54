#include "platform/replacing_file.h"

#include <cstring>

namespace brivalto::platform {

namespace {

// Small writes are gathered up to this size.
constexpr std::size_t kBufferSize = std::size_t{1} << 16;
// A piece at least this large with nothing gathered before it goes out as
// it is: copying it would cost more than the write it saves. Smaller ones
// start the buffer with room for this much.
constexpr std::size_t kDirectSize = std::size_t{1} << 13;
constexpr std::size_t kSuffixBytes = 12;
constexpr std::size_t kSuffixLength = 2 * kSuffixBytes;
constexpr std::string_view kTemporaryEnd = ".tmp";
// Names taken by another file or run are tried again with new random ones.
constexpr int kCreateAttempts = 16;
// A target that another program holds open is tried again this often, this
// far apart, before the write counts as failed.
constexpr int kReplaceAttempts = 10;
constexpr int kReplaceRetryMilliseconds = 100;

class TerminationHeld {
 public:
  explicit TerminationHeld(FileSystem& fs) : fs_(fs) { fs_.hold_termination(); }
  ~TerminationHeld() { fs_.release_termination(); }
  TerminationHeld(const TerminationHeld&) = delete;
  TerminationHeld& operator=(const TerminationHeld&) = delete;

 private:
  FileSystem& fs_;
};

std::string directory_part(const FileSystem& fs, const std::string& path) {
  return path.substr(0, fs.name_start(path));
}

// Whether `candidate` is named as a temporary file of the screen `name`.
bool is_temporary_name(const FileSystem& fs, std::string_view candidate, std::string_view name) {
  const std::size_t length = 1 + name.size() + 1 + kSuffixLength + kTemporaryEnd.size();
  if (candidate.size() != length || candidate[0] != '.' || candidate[1 + name.size()] != '.' ||
      candidate.substr(length - kTemporaryEnd.size()) != kTemporaryEnd ||
      !fs.same_name(candidate.substr(1, name.size()), name))
    return false;
  for (char c : candidate.substr(2 + name.size(), kSuffixLength))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

ReplacingFile::ReplacingFile(FileSystem& fs, FolderListing* listing) : fs_(fs), listing_(listing) {}
ReplacingFile::~ReplacingFile() { discard(); }

bool ReplacingFile::fail(FileFailure failure) {
  failure_ = std::move(failure);
  return false;
}

bool ReplacingFile::open(const std::string& path, const std::vector<std::string>& protected_paths) {
  discard();
  failure_ = {};
  direct_ = false;
  // An empty name or one that ends in a separator names no file.
  if (fs_.name_start(path) == path.size()) return fail(Failure::kNoName);

  FileStatus status;
  if (FileFailure f = fs_.resolve(path, target_, status); f.failed()) return fail(f);
  if (fs_.name_start(target_) == target_.size()) return fail(Failure::kNoName);
  target_exists_ = status.kind != FileKind::kMissing;

  if (target_exists_) {
    if (status.kind == FileKind::kDirectory) return fail(Failure::kIsDirectory);
    // What a plain create could not open for writing is not replaced either.
    if (FileFailure f = fs_.check_writable(target_, status); f.failed()) return fail(f);
    for (const std::string& other : protected_paths) {
      FileStatus other_status;
      if (!fs_.status(other, other_status).failed() && other_status.kind != FileKind::kMissing &&
          other_status.identity == status.identity)
        return fail(Failure::kProtected);
    }
  } else {
    const std::string directory = parent_directory(fs_, target_);
    FileStatus place;
    FileFailure f = fs_.status(directory.empty() ? "." : directory, place);
    if (!f.failed() && place.kind == FileKind::kMissing) f.why = Failure::kNotFound;
    if (!f.failed() && place.kind != FileKind::kDirectory) f.why = Failure::kNotADirectory;
    if (f.failed()) return fail(locate_failure(fs_, f.why, target_));
    for (const std::string& other : protected_paths)
      if (fs_.same_place(target_, other)) return fail(Failure::kProtected);
  }

  if (target_exists_ && status.kind != FileKind::kRegular) {
    // Devices and pipes cannot be replaced; they are what the user wants
    // written.
    if (FileFailure f = fs_.open_direct(target_, status, file_); f.failed()) return fail(f);
    direct_ = true;
    return true;
  }

  remove_leftovers();
  return create_temporary(target_exists_ ? &status : nullptr);
}

void ReplacingFile::remove_leftovers() {
  const std::string directory = directory_part(fs_, target_);
  const std::string_view name = std::string_view(target_).substr(directory.size());
  FolderListing own;
  FolderListing& listing = listing_ != nullptr ? *listing_ : own;
  if (!listing.taken || listing.directory != directory) {
    listing.names = fs_.list(directory);
    listing.directory = directory;
    listing.taken = true;
  }
  for (const std::string& entry : listing.names)
    if (is_temporary_name(fs_, entry, name)) fs_.remove_unclaimed(directory + entry);
}

bool ReplacingFile::create_temporary(const FileStatus* replaced) {
  static constexpr char kHex[] = "0123456789abcdef";
  const std::string directory = directory_part(fs_, target_);
  const std::string_view name = std::string_view(target_).substr(directory.size());
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    unsigned char bytes[kSuffixBytes];
    if (!fs_.random_bytes(bytes, sizeof bytes)) return fail(Failure::kOther);
    std::string temporary = directory;
    temporary += '.';
    temporary += name;
    temporary += '.';
    for (unsigned char b : bytes) {
      temporary += kHex[b >> 4];
      temporary += kHex[b & 0x0F];
    }
    temporary += kTemporaryEnd;
    if (temporary.size() >= pending_removals::kPathMax) return fail(Failure::kNameTooLong);

    FileFailure f;
    {
      // Made and registered at once, so that a termination handler either
      // finds it or runs before it exists.
      TerminationHeld held(fs_);
      f = fs_.create_claimed(temporary, replaced, file_);
      if (!f.failed() && !pending_removals::add(temporary)) {
        // A termination handler has run, or the table is full.
        fs_.remove(temporary);
        (void)file_->close();
        file_.reset();
        f.why = Failure::kOther;
      }
    }
    if (f.why == Failure::kExists) continue;
    if (f.why == Failure::kAccessDenied)
      return fail(locate_failure(fs_, Failure::kDirectoryAccessDenied, target_));
    if (f.failed()) return fail(f);
    temporary_ = std::move(temporary);
    return true;
  }
  return fail(Failure::kOther);
}

void ReplacingFile::write(std::string_view bytes) {
  if (!file_ || failure_.failed()) return;
  if (buffer_.empty() && bytes.size() >= kDirectSize) {
    if (FileFailure f = file_->write(bytes); f.failed()) failure_ = f;
    return;
  }
  // Grown from nothing, the buffer would be copied and touch about twice
  // the memory.
  if (buffer_.capacity() < kDirectSize) buffer_.reserve(kDirectSize);
  buffer_.append(bytes);
  if (buffer_.size() >= kBufferSize) flush();
}

void ReplacingFile::flush() {
  if (!failure_.failed() && !buffer_.empty())
    if (FileFailure f = file_->write(buffer_); f.failed()) failure_ = f;
  buffer_.clear();
}

bool ReplacingFile::commit() {
  if (!file_) return false;
  flush();
  if (direct_) {
    FileFailure closed = file_->close();
    file_.reset();
    if (!failure_.failed() && closed.failed()) failure_ = closed;
    return !failure_.failed();
  }
  if (!failure_.failed())
    if (FileFailure f = file_->sync(); f.failed()) failure_ = f;
  if (failure_.failed() || !put_in_place()) {
    discard();
    return false;
  }
  temporary_.clear();
  file_.reset();
  // Makes the new name durable; the screen is complete either way.
  fs_.sync_directory(directory_part(fs_, target_));
  return true;
}

bool ReplacingFile::put_in_place() {
  for (int attempt = 1;; ++attempt) {
    FileFailure f;
    {
      // The name the handlers would remove is the screen's once this is done.
      TerminationHeld held(fs_);
      f = fs_.replace(*file_, temporary_, target_, target_exists_);
      if (!f.failed()) pending_removals::drop(temporary_);
    }
    if (!f.failed()) return true;
    if (f.why != Failure::kInUse || attempt >= kReplaceAttempts) return fail(f);
    // Waits until the target looks free, or time is up, and tries once more.
    for (;;) {
      fs_.pause_milliseconds(kReplaceRetryMilliseconds);
      if (attempt + 1 >= kReplaceAttempts || !fs_.busy(target_)) break;
      ++attempt;
    }
  }
}

void ReplacingFile::discard() {
  // Removed before it is closed: unclaimed, it would look like a leftover.
  if (!temporary_.empty()) {
    TerminationHeld held(fs_);
    fs_.remove(temporary_);
    pending_removals::drop(temporary_);
  }
  temporary_.clear();
  if (file_) (void)file_->close();
  file_.reset();
  buffer_.clear();
}

// The table of pending removals.
namespace pending_removals {
namespace {
constexpr int kSlots = 8;
// Which slots hold a path, apart from the paths: a run that writes one
// screen at a time touches one page of the table, not every slot's.
bool used[kSlots];
char paths[kSlots][kPathMax];
bool closed = false;
}  // namespace

bool add(std::string_view path) {
  if (closed || path.empty() || path.size() >= kPathMax) return false;
  for (int i = 0; i < kSlots; ++i) {
    if (used[i]) continue;
    std::memcpy(paths[i], path.data(), path.size());
    paths[i][path.size()] = '\0';
    used[i] = true;
    return true;
  }
  return false;
}

void drop(std::string_view path) {
  for (int i = 0; i < kSlots; ++i)
    if (used[i] && path == paths[i]) used[i] = false;
}

void remove_all(void (*remove)(const char* path)) {
  closed = true;
  for (int i = 0; i < kSlots; ++i) {
    if (used[i]) remove(paths[i]);
    used[i] = false;
  }
}

void reset() {
  for (bool& slot : used) slot = false;
  closed = false;
}
}  // namespace pending_removals

}  // namespace brivalto::platform
