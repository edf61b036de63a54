#include "files/readable_file.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "files/locate.h"
#include "files/trust.h"

namespace brivalto::files {

using platform::Failure;
using platform::FileKind;
using platform::FileSystem;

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
    // seek() accepts offsets past the end, so the position is compared before the subtraction,
    // which would wrap around. With 5 bytes, at 3 a read of 10 gives 2; at 9 it gives 0, the end
    // of the file.
    std::size_t count = at_ < bytes_.size() ? std::min(n, bytes_.size() - at_) : 0;
    if (count > 0) std::memcpy(buffer, bytes_.data() + at_, count);
    at_ += count;
    return static_cast<std::int64_t>(count);
  }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

// `name` after the full name `folder`, with the system's separator.
std::string below(const FileSystem& fs, const std::string& folder, const std::string& name) {
  if (name.empty()) return folder;
  if (!folder.empty() && fs.is_separator(folder.back())) return folder + name;
  return folder + fs.syntax().separator + name;
}

// The looks a walk of `current`, the current folder's full name, makes from
// the root down to it, found from the current folder upwards: each folder
// opened as the ".." of the one below it, where the name's part must lead
// to that very folder, up to the root, which is its own "..". Only relative
// steps: an emulator that maps full paths elsewhere (qemu -L) takes them as
// the kernel does. `start` is the current folder as it was opened.
FileFailure way_down_to(FileSystem& fs, const std::string& current, std::vector<WayStep>& down,
                        platform::FileIdentity& start) {
  const std::size_t root = fs.root_length(current);
  std::vector<std::string> names;
  for (std::size_t at = root; at < current.size();) {
    std::size_t end = at;
    while (end < current.size() && !fs.is_separator(current[end])) ++end;
    const std::string name = current.substr(at, end - at);
    // The kernel spells a folder without "." or "..".
    if (name == "." || name == "..") return {Failure::kChanged, {}};
    if (!name.empty()) names.push_back(name);
    at = end + 1;
  }
  std::vector<std::string> spelled = {current.substr(0, root)};
  for (const std::string& name : names) spelled.push_back(below(fs, spelled.back(), name));

  std::unique_ptr<Folder> opened;
  if (FileFailure f = fs.open_root("", opened); f.failed()) return f;
  std::shared_ptr<Folder> here = std::move(opened);
  platform::FileStatus here_status;
  if (FileFailure f = here->own_status(here_status); f.failed()) return f;
  start = here_status.identity;
  down.clear();
  for (std::size_t k = names.size() + 1; k-- > 0;) {
    if (FileFailure f = here->open_folder("..", opened); f.failed()) return f;
    std::shared_ptr<Folder> parent = std::move(opened);
    platform::FileStatus parent_status;
    if (FileFailure f = parent->own_status(parent_status); f.failed()) return f;
    if (k == 0) {
      // Above the root there is nothing: the name was too short.
      if (!(parent_status.identity == here_status.identity)) return {Failure::kChanged, {}};
      break;
    }
    platform::FileStatus entry;
    if (FileFailure f = parent->status(names[k - 1], entry); f.failed()) return f;
    if (entry.kind != FileKind::kDirectory || !(entry.identity == here_status.identity))
      return {Failure::kChanged, {}};
    down.push_back(
        {spelled[k - 1], parent_status, spelled[k], std::move(entry), parent, names[k - 1]});
    here = std::move(parent);
    here_status = std::move(parent_status);
  }
  std::reverse(down.begin(), down.end());
  return {};
}

// For `path` from the current folder, puts the folders from the root down to
// it before `way`, the looks of the walk from there, and spells them and
// `at` from the root, so that the path is judged as its full name would be.
// The current folder is found by the name the kernel has for it and must be
// the very folder the path was walked from.
FileFailure from_root(FileSystem& fs, const std::string& path, std::vector<WayStep>& way,
                      Location& at) {
  if (fs.root_length(path) > 0 || way.empty() || !fs.has_numbered_owners()) return {};
  const std::string current = fs.current_folder_name();
  if (current.empty() || fs.root_length(current) == 0) return {Failure::kChanged, {}};
  std::vector<WayStep> down;
  platform::FileIdentity start;
  if (FileFailure f = way_down_to(fs, current, down, start); f.failed()) return f;
  if (!(start == way.front().folder.identity)) return {Failure::kChanged, {}};
  for (WayStep& step : way) {
    step.folder_path = below(fs, current, step.folder_path);
    step.path = below(fs, current, step.path);
  }
  at.path = below(fs, current, at.path);
  down.insert(down.end(), std::make_move_iterator(way.begin()), std::make_move_iterator(way.end()));
  way = std::move(down);
  return {};
}

}  // namespace

std::unique_ptr<platform::ReadStream> bytes_stream(std::string bytes) {
  return std::make_unique<BytesStream>(std::move(bytes));
}

bool ReadableFile::open(const std::string& path, Accept accept, Trust trust) {
  stream_.reset();
  failure_ = {};
  Location at;
  std::vector<WayStep> way;
  if (FileFailure f = locate(files_, path, at, trust == Trust::kAny ? nullptr : &way); f.failed()) {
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
    failure_.who = files_.system().owner_name(at.folder_owner);
    failure_.target_owner = files_.system().owner_name(at.status);
    failure_.writers = at.folder_writers;
    // Named from the current folder, it is named by its full name, as the
    // trust check names it.
    Location named = at;
    std::vector<WayStep> above = way;
    if (!from_root(files_.system(), path, above, named).failed()) failure_.part = named.path;
    return false;
  }
  if (trust != Trust::kAny) {
    Location judged = at;
    FileFailure f = from_root(files_.system(), path, way, judged);
    if (!f.failed()) f = judge_trust(files_.system(), judged, way);
    if (f.failed()) {
      failure_ = std::move(f);
      return false;
    }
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
