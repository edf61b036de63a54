#include "files/replacing_file.h"

#include <algorithm>

#include "files/pending_removals.h"

namespace brivalto::files {

using platform::Failure;
using platform::FileKind;
using platform::FileStatus;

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
// The dots before the name and the suffix, the suffix and its end.
constexpr std::size_t kTemporaryExtra = 2 + kSuffixLength + kTemporaryEnd.size();
// Names taken by another file or run are tried again with new random ones.
constexpr int kCreateAttempts = 16;
// A target that another program holds open is tried again this often, this
// far apart, before the write counts as failed.
constexpr int kReplaceAttempts = 10;
constexpr int kReplaceRetryMilliseconds = 100;

class TerminationHeld {
 public:
  explicit TerminationHeld(platform::FileSystem& fs) : fs_(fs) { fs_.hold_termination(); }
  ~TerminationHeld() { fs_.release_termination(); }
  TerminationHeld(const TerminationHeld&) = delete;
  TerminationHeld& operator=(const TerminationHeld&) = delete;

 private:
  platform::FileSystem& fs_;
};

// The part of a screen's name its temporary names carry: all of it, or as
// much as leaves room for the rest within the folder's name limit.
std::string_view name_part(const platform::FileSystem& fs, std::string_view name) {
  const std::size_t limit = fs.name_limit();
  const std::size_t room = limit > kTemporaryExtra ? limit - kTemporaryExtra : 1;
  return name.substr(0, std::min(name.size(), room));
}

// A folder's name as a sysop finds it from anywhere: a relative one with
// the current folder before it.
std::string full_name(platform::FileSystem& fs, const std::string& spelled) {
  if (!spelled.empty() && fs.root_length(spelled) > 0) return spelled;
  std::string full = fs.current_folder_name();
  if (full.empty()) return spelled.empty() ? std::string(1, '.') : spelled;
  if (spelled.empty()) return full;
  if (!fs.is_separator(full.back())) full += fs.is_separator('\\') ? '\\' : '/';
  return full + spelled;
}

}  // namespace

std::string temporary_name(const platform::FileSystem& fs, std::string_view name,
                           const unsigned char (&random)[12]) {
  static constexpr char kHex[] = "0123456789abcdef";
  const std::string_view part = name_part(fs, name);
  std::string temporary;
  temporary.reserve(part.size() + kTemporaryExtra);
  temporary += '.';
  temporary += part;
  temporary += '.';
  for (unsigned char b : random) {
    temporary += kHex[b >> 4];
    temporary += kHex[b & 0x0F];
  }
  temporary += kTemporaryEnd;
  return temporary;
}

bool is_temporary_name(const platform::FileSystem& fs, std::string_view candidate,
                       std::string_view name) {
  const std::string_view part = name_part(fs, name);
  const std::size_t length = part.size() + kTemporaryExtra;
  if (candidate.size() != length || candidate[0] != '.' || candidate[1 + part.size()] != '.' ||
      candidate.substr(length - kTemporaryEnd.size()) != kTemporaryEnd ||
      !fs.same_name(candidate.substr(1, part.size()), part))
    return false;
  for (char c : candidate.substr(2 + part.size(), kSuffixLength))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

ReplacingFile::ReplacingFile(platform::FileSystem& fs, FolderListing* listing)
    : fs_(fs), listing_(listing) {}
ReplacingFile::~ReplacingFile() { discard(); }

bool ReplacingFile::fail(platform::FileFailure failure) {
  failure_ = std::move(failure);
  return false;
}

bool ReplacingFile::open(const std::string& path,
                         const std::vector<ProtectedFile>& protected_files) {
  discard();
  failure_ = {};
  target_ = {};
  // An empty name or one that ends in a separator names no file.
  if (path.empty() || fs_.is_separator(path.back())) return fail(Failure::kNoName);
  if (FileFailure f = locate(fs_, path, target_); f.failed()) return fail(f);
  // A link to "folder/" names no file either.
  if (target_.names_folder) return fail(Failure::kNoName);
  if (target_.name.empty()) return fail(Failure::kIsDirectory);
  // The name the screen has on disk, which its temporary names carry.
  target_.name = fs_.name_as_created(target_.name);

  const FileStatus& status = target_.status;
  target_exists_ = status.kind != FileKind::kMissing;
  if (status.kind == FileKind::kDirectory) return fail(Failure::kIsDirectory);
  // A kernel link (/dev/stdout) is the stream it leads to, whatever that is.
  if (status.kind == FileKind::kSocket && !target_.kernel_link) return fail(Failure::kSocket);
  // What a plain create could not open for writing is not replaced either.
  // A stream the process holds is judged by how it holds it, when opened.
  if (target_exists_ && !target_.kernel_link)
    if (FileFailure f = target_.folder->check_writable(target_.name, status); f.failed())
      return fail(f);
  if (FileFailure f = target_.folder->own_status(folder_status_); f.failed()) return fail(f);
  folder_ = folder_status_.identity;
  if (refuses(protected_files)) return false;

  if (target_.kernel_link || (target_exists_ && status.kind != FileKind::kRegular)) {
    // Devices, pipes and the streams behind kernel links cannot be
    // replaced; they are what the user wants written.
    if (FileFailure f = target_.folder->open_direct(target_.name, status, direct_); f.failed())
      return fail(f);
    return true;
  }

  remove_leftovers();
  return create_temporary(target_exists_ ? &status : nullptr);
}

bool ReplacingFile::refuses(const std::vector<ProtectedFile>& protected_files) {
  for (const ProtectedFile& other : protected_files) {
    if (!other.found) continue;
    const bool same_file = target_exists_ && other.status.kind != FileKind::kMissing &&
                           other.status.identity == target_.status.identity;
    const bool same_name = other.folder == folder_ && fs_.same_name(other.name, target_.name);
    if (same_file || same_name) {
      fail(other.why);
      return true;
    }
  }
  return false;
}

ProtectedFile protect(platform::FileSystem& fs, const std::string& path, Failure why) {
  ProtectedFile kept;
  kept.why = why;
  Location at;
  FileStatus folder;
  if (locate(fs, path, at).failed() || at.name.empty() || at.folder->own_status(folder).failed())
    return kept;
  kept.found = true;
  kept.folder = folder.identity;
  kept.name = fs.name_as_created(at.name);
  kept.status = std::move(at.status);
  return kept;
}

void ReplacingFile::remove_leftovers() {
  FolderListing own;
  FolderListing& listing = listing_ != nullptr ? *listing_ : own;
  if (!listing.taken || !(listing.folder == folder_)) {
    listing.names = target_.folder->list();
    listing.folder = folder_;
    listing.taken = true;
  }
  // In a sticky folder only what the screen's owner could remove there:
  // its own files, the folder owner's and the run's.
  std::vector<std::uint32_t> owners;
  if (fs_.has_numbered_owners() && folder_status_.is_sticky())
    owners = {fs_.run_account(), folder_status_.owner,
              target_exists_ ? target_.status.owner : fs_.run_account()};
  for (const std::string& entry : listing.names)
    if (is_temporary_name(fs_, entry, target_.name))
      target_.folder->remove_unclaimed(entry, owners);
}

bool ReplacingFile::create_temporary(const FileStatus* replaced) {
  Folder& folder = *target_.folder;
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    unsigned char bytes[kSuffixBytes];
    if (!fs_.random_bytes(bytes, sizeof bytes)) return fail(Failure::kOther);
    std::string temporary = temporary_name(fs_, target_.name, bytes);

    FileFailure f;
    {
      // Made and registered at once, so that a termination handler either
      // finds it or runs before it exists.
      TerminationHeld held(fs_);
      f = folder.create_claimed(temporary, replaced, claimed_);
      if (!f.failed() &&
          !pending_removals::add(folder.termination_handle(), folder.termination_name(temporary))) {
        // A termination handler has run, or the table is full.
        folder.remove(temporary);
        (void)claimed_->close();
        claimed_.reset();
        f.why = Failure::kOther;
      }
    }
    if (f.why == Failure::kExists) continue;
    if (f.why == Failure::kAccessDenied)
      return fail({Failure::kDirectoryAccessDenied, full_name(fs_, target_.folder_path)});
    if (f.failed()) return fail(f);
    temporary_ = std::move(temporary);
    return true;
  }
  return fail(Failure::kOther);
}

void ReplacingFile::write(std::string_view bytes) {
  platform::WritableFile* file = direct_ ? direct_.get() : claimed_.get();
  if (file == nullptr || failure_.failed()) return;
  if (buffer_.empty() && bytes.size() >= kDirectSize) {
    if (FileFailure f = file->write(bytes); f.failed()) failure_ = f;
    return;
  }
  // Grown from nothing, the buffer would be copied and touch about twice
  // the memory.
  if (buffer_.capacity() < kDirectSize) buffer_.reserve(kDirectSize);
  buffer_.append(bytes);
  if (buffer_.size() >= kBufferSize) flush();
}

void ReplacingFile::flush() {
  platform::WritableFile* file = direct_ ? direct_.get() : claimed_.get();
  if (file != nullptr && !failure_.failed() && !buffer_.empty())
    if (FileFailure f = file->write(buffer_); f.failed()) failure_ = f;
  buffer_.clear();
}

bool ReplacingFile::commit() {
  if (direct_) {
    flush();
    FileFailure closed = direct_->close();
    direct_.reset();
    if (!failure_.failed() && closed.failed()) failure_ = closed;
    return !failure_.failed();
  }
  if (!claimed_) return false;
  flush();
  if (!failure_.failed())
    if (FileFailure f = claimed_->sync(); f.failed()) failure_ = f;
  if (failure_.failed() || !put_in_place()) {
    discard();
    return false;
  }
  temporary_.clear();
  claimed_.reset();
  // Makes the new name durable; the screen is complete either way.
  target_.folder->sync();
  return true;
}

bool ReplacingFile::put_in_place() {
  Folder& folder = *target_.folder;
  for (int attempt = 1;; ++attempt) {
    FileFailure f;
    {
      // The name the handlers would remove is the screen's once this is done.
      TerminationHeld held(fs_);
      f = claimed_->replace(target_.name, target_exists_);
      if (!f.failed())
        pending_removals::drop(folder.termination_handle(), folder.termination_name(temporary_));
    }
    if (!f.failed()) return true;
    if (f.why != Failure::kInUse || attempt >= kReplaceAttempts) return fail(f);
    // Waits until the target looks free, or time is up, and tries once more.
    for (;;) {
      fs_.pause_milliseconds(kReplaceRetryMilliseconds);
      if (attempt + 1 >= kReplaceAttempts || !folder.busy(target_.name)) break;
      ++attempt;
    }
  }
}

void ReplacingFile::discard() {
  // Removed before it is closed: unclaimed, it would look like a leftover.
  if (!temporary_.empty() && target_.folder) {
    Folder& folder = *target_.folder;
    TerminationHeld held(fs_);
    folder.remove(temporary_);
    pending_removals::drop(folder.termination_handle(), folder.termination_name(temporary_));
  }
  temporary_.clear();
  if (claimed_) (void)claimed_->close();
  claimed_.reset();
  if (direct_) (void)direct_->close();
  direct_.reset();
  buffer_.clear();
}

}  // namespace brivalto::files
