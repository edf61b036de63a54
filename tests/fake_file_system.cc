/*
 * Keeps a whole file system in memory, as a map from normalized absolute paths to nodes, behind
 * the platform's folder and file interfaces. open_root() gives a FakeFolder, which makes the
 * Reader and File objects and reaches the same shared nodes. A folder remembers its node's index
 * and looks up the path again for each operation, so it survives a move, while a File works by
 * path. Faults and actions are scripted by call number, so a test sets them up ahead of the calls
 * they are meant for. Changes such as writes, renames and removals are passed to note() in the
 * order they happen.
 */
#include "fake_file_system.h"

#include <algorithm>

#include "files/pending_removals.h"

namespace brivalto::testing {

using platform::FileFailure;
using platform::FileStatus;
using platform::WritableFile;

// Holds a path, not a node, so a write after the file was removed finds nothing and fails with
// kIoError. open_direct() hands it out for plain writing; create_claimed() also calls place(),
// which replace() depends on.
class FakeFileSystem::File final : public platform::ClaimedFile {
 public:
  File(FakeFileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}

  // A missing node is reported before failing() is asked, so such a call does not use up a kWrite
  // count.
  FileFailure write(std::string_view bytes) override {
    Node* node = fs_.find(path_);
    if (node == nullptr) return {Failure::kIoError, {}};
    Failure why;
    if (fs_.failing(Step::kWrite, path_, why)) {
      // A failed write still leaves the first half behind, rounded down: of 5 bytes, 2 are
      // appended. Callers thus meet a partly written file, not an untouched one.
      node->content.append(bytes.substr(0, bytes.size() / 2));
      return {why, {}};
    }
    node->content.append(bytes);
    fs_.note("write " + path_);
    return {};
  }
  FileFailure sync() override {
    // Actions come before the fault check, and the two keep separate counts for the same step.
    fs_.run_actions(Step::kSync);
    Failure why;
    if (fs_.failing(Step::kSync, path_, why)) return {why, {}};
    fs_.note("sync " + path_);
    return {};
  }
  FileFailure close() override {
    // A second close does nothing and reports success. replace() ends by closing, so its caller
    // may still call close() afterwards.
    if (closed_) return {};
    closed_ = true;
    // The claim is given up before the fault is looked for, so a close that reports failure has
    // released the file all the same.
    if (Node* node = fs_.find(path_)) node->claimed = false;
    fs_.note("close " + path_);
    Failure why;
    if (fs_.failing(Step::kClose, path_, why)) return {why, {}};
    return {};
  }
  // The folder's current place, where it has moved since the file was made.
  FileFailure replace(std::string_view target, bool) override {
    // Run before the paths are worked out, so that an action which moves the folder is already
    // reflected in both of them.
    fs_.run_actions(Step::kReplace);
    const std::string from = fs_.join(fs_.folder_path(folder_), name_);
    const std::string to = fs_.join(fs_.folder_path(folder_), target);
    // A held target is refused before failing() counts the call, so retries against a busy file do
    // not advance the kReplace faults.
    if (fs_.busy_at(to)) return {Failure::kInUse, {}};
    Failure why;
    if (fs_.failing(Step::kReplace, to, why)) return {why, {}};
    // Taking the node out and giving it a new key keeps its index, content and mode, so the file
    // has the same identity after the rename.
    auto moved = fs_.nodes_.extract(from);
    if (moved.empty()) return {Failure::kNotFound, {}};
    moved.key() = to;
    // insert() does not overwrite an existing key, so the old target has to go first.
    fs_.nodes_.erase(to);
    fs_.nodes_.insert(std::move(moved));
    fs_.note("rename " + from + " " + to + (fs_.hold_depth_ > 0 ? " (held)" : ""));
    // close() finds the node by path_, so the new path must be set first or the claim would stay
    // on the renamed file. A kClose fault then becomes the result of replace() although the rename
    // has been done.
    path_ = to;
    return close();
  }
  // Must be called before replace(), which builds both the old and the new path from this folder
  // index and name.
  void place(std::uint64_t folder, std::string name) {
    folder_ = folder;
    name_ = std::move(name);
  }

 private:
  FakeFileSystem& fs_;
  std::string path_;
  std::uint64_t folder_ = 0;
  std::string name_;
  bool closed_ = false;
};

// A snapshot of the content at the open, as the tool reads it once.
class FakeFileSystem::Reader final : public platform::ReadStream {
 public:
  Reader(FakeFileSystem& fs, std::string path, std::string bytes, std::uint64_t index)
      : fs_(fs), path_(std::move(path)), bytes_(std::move(bytes)), index_(index) {}

  std::int64_t size() const override { return static_cast<std::int64_t>(bytes_.size()); }
  // The same pair that status_of() reports for the node, so an open stream can be matched with an
  // earlier status.
  platform::FileIdentity identity() const override { return {1, index_}; }
  // A negative offset is refused and leaves the position as it was.
  bool seek(std::int64_t offset) override {
    if (offset < 0) return false;
    at_ = static_cast<std::size_t>(offset);
    return true;
  }
  std::int64_t read(char* buffer, std::size_t n, FileFailure& failure) override {
    Failure why;
    // A fault gives -1 and does not move the position, so a repeated read goes on from the same
    // byte.
    if (fs_.failing(Step::kRead, path_, why)) {
      failure = {why, {}};
      return -1;
    }
    // Cuts the read to what is left: with 10 bytes, position 8 and n of 4, it gives 2, and the
    // next read gives 0 for the end.
    std::size_t count = at_ < bytes_.size() ? std::min(n, bytes_.size() - at_) : 0;
    std::copy_n(bytes_.data() + at_, count, buffer);
    at_ += count;
    return static_cast<std::int64_t>(count);
  }

 private:
  FakeFileSystem& fs_;
  std::string path_;
  std::string bytes_;
  std::uint64_t index_;
  std::size_t at_ = 0;
};

// The root has to exist from the start, since open_root() looks it up like any other node.
FakeFileSystem::FakeFileSystem() {
  Node root;
  root.kind = FileKind::kDirectory;
  add("/", root);
}

FakeFileSystem::~FakeFileSystem() = default;

namespace {

// Whether `path` is already as normal() makes it: absolute, and no part
// empty, "." or "..". Most paths are, and are then taken as they are.
bool is_normal(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  if (path.size() == 1) return true;
  for (std::size_t at = 1;;) {
    std::size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    const std::size_t length = end - at;
    // The empty part is tested first; it comes from a double or trailing slash, as in "/a/". Names
    // that merely begin with dots, such as ".a" or "...", pass.
    if (length == 0 || (path[at] == '.' && (length == 1 || (length == 2 && path[at + 1] == '.'))))
      return false;
    if (end == path.size()) return true;
    at = end + 1;
  }
}

}  // namespace

// Writes the value 2 in four bytes, then eight bytes for each entry: tag, permissions and id.
// Three entries make 4 + 3 * 8 = 28 bytes.
std::string encode_acl(const std::vector<platform::AclEntry>& entries) {
  std::string bytes;
  auto put = [&bytes](std::uint32_t value, int count) {
    // Lowest byte first whatever the host's own order is: 2 in four bytes becomes 02 00 00 00.
    for (int k = 0; k < count; ++k) bytes += static_cast<char>((value >> (8 * k)) & 0xFF);
  };
  put(2, 4);
  for (const platform::AclEntry& entry : entries) {
    put(static_cast<std::uint32_t>(entry.tag), 2);
    put(entry.permissions, 2);
    put(entry.id, 4);
  }
  return bytes;
}

// Works on the text alone and does not look at links. A relative path is taken from the root, and
// ".." at the root is dropped: "a/./b" gives "/a/b", "/a/../../b" gives "/b", and an empty path
// gives "/".
std::string FakeFileSystem::normal(const std::string& path) {
  if (is_normal(path)) return path;
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (at <= path.size()) {
    std::size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(at, end - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  std::string joined;
  for (const std::string& part : parts) joined += "/" + part;
  return joined.empty() ? "/" : joined;
}

std::string FakeFileSystem::parent(const std::string& path) {
  // A normal path is cut as it is, without a copy first.
  const std::string copy = is_normal(path) ? std::string() : normal(path);
  // normal() returns at least "/", so an empty copy can only mean that the path was normal
  // already.
  const std::string& normalized = copy.empty() ? path : copy;
  std::size_t slash = normalized.rfind('/');
  // With the only slash in front, cutting there would leave nothing, so "/a" and "/" itself both
  // have "/" as parent; "/a/b" gives "/a".
  return slash == 0 ? "/" : normalized.substr(0, slash);
}

// Gives null where nothing is at the path. A link is returned as its own node; follow() is what
// goes through links.
FakeFileSystem::Node* FakeFileSystem::find(const std::string& path) {
  auto it = is_normal(path) ? nodes_.find(path) : nodes_.find(normal(path));
  return it == nodes_.end() ? nullptr : &it->second;
}

const FakeFileSystem::Node* FakeFileSystem::find(const std::string& path) const {
  auto it = is_normal(path) ? nodes_.find(path) : nodes_.find(normal(path));
  return it == nodes_.end() ? nullptr : &it->second;
}

// Replaces whatever was at the path, and the fresh index makes it a different file to anyone
// comparing identities. The owner given in the node is overwritten, so another owner has to be set
// afterwards with set_owner(). Parent folders are neither made nor checked.
FakeFileSystem::Node& FakeFileSystem::add(const std::string& path, Node node) {
  node.index = next_index_++;
  node.owner = process_owner_;
  return nodes_[normal(path)] = std::move(node);
}

void FakeFileSystem::add_directory(const std::string& path) {
  Node node;
  node.kind = FileKind::kDirectory;
  add(path, std::move(node));
}

void FakeFileSystem::add_file(const std::string& path, std::string content, std::uint32_t mode) {
  Node node;
  node.content = std::move(content);
  node.mode = mode;
  add(path, std::move(node));
}

// The target is kept as written, and it need not exist. A non-empty link is what marks a node as a
// link; its kind stays at the default, so code here tests link before kind.
void FakeFileSystem::add_link(const std::string& path, const std::string& target) {
  Node node;
  node.link = target;
  add(path, std::move(node));
}

// has_reader matters only for a FIFO, which open_direct() refuses to open without one.
void FakeFileSystem::add_special(const std::string& path, FileKind kind, bool has_reader) {
  Node node;
  node.kind = kind;
  node.has_reader = has_reader;
  add(path, std::move(node));
}

// This and the other setters that look a node up need the path to have been added before.
void FakeFileSystem::set_read_only(const std::string& path) { find(path)->read_only = true; }
void FakeFileSystem::deny_create_in(const std::string& directory) {
  find(directory)->deny_create = true;
}
void FakeFileSystem::claim(const std::string& path) { find(path)->claimed = true; }

// Counts from 1 over all calls of the step, whatever their path. A second fault for the same step
// and number replaces the first.
void FakeFileSystem::fail(Step step, int nth, Failure why) {
  faults_[static_cast<std::size_t>(step)][nth] = why;
}

// Counts only calls whose path begins with the prefix. The prefix is compared as text, so "/a"
// also covers "/ab".
void FakeFileSystem::fail_path(Step step, const std::string& prefix, int nth, Failure why) {
  path_faults_.push_back({step, prefix, nth, why});
}

void FakeFileSystem::hold_open(const std::string& path, int milliseconds) {
  find(path)->held_until = clock_ + milliseconds;
}

// Each byte becomes a draw of its own, and one draw fills a whole request: after {1, 2}, the first
// request gets only ones and the second only twos.
void FakeFileSystem::next_random(std::vector<unsigned char> bytes) {
  for (unsigned char b : bytes) random_.push_back({b});
}

bool FakeFileSystem::failing(Step step, Failure& why) {
  const auto index = static_cast<std::size_t>(step);
  // Every call is counted, with or without a fault, so the numbers given to fail() refer to calls
  // made since construction.
  int call = ++calls_[index];
  const std::map<int, Failure>& faults = faults_[index];
  auto fault = faults.find(call);
  if (fault == faults.end()) return false;
  why = fault->second;
  return true;
}

bool FakeFileSystem::failing(Step step, const std::string& path, Failure& why) {
  // A call that fails here returns before the path faults are counted, so it does not bring them
  // closer.
  if (failing(step, why)) return true;
  for (PathFault& fault : path_faults_) {
    if (fault.step != step || path.rfind(fault.prefix, 0) != 0) continue;
    // Returning at a hit leaves later entries uncounted for this call. Two faults with the same
    // step and prefix and nth 1 therefore fail the first two matching calls, not one call twice.
    if (++fault.calls == fault.nth) {
      why = fault.why;
      return true;
    }
  }
  return false;
}

bool FakeFileSystem::exists(const std::string& path) const { return find(path) != nullptr; }
std::string FakeFileSystem::link(const std::string& path) const {
  const std::string* target = link_of(path);
  return target != nullptr ? *target : std::string();
}
// Gives the same empty string for an empty file and a missing one; content_of() tells them apart
// with a null pointer.
std::string FakeFileSystem::content(const std::string& path) const {
  const Node* node = find(path);
  return node != nullptr ? node->content : std::string();
}
std::uint32_t FakeFileSystem::mode(const std::string& path) const {
  const Node* node = find(path);
  return node != nullptr ? node->mode : 0;
}

const std::string* FakeFileSystem::link_of(const std::string& path) const {
  const Node* node = find(path);
  return node != nullptr && !node->link.empty() ? &node->link : nullptr;
}

// Null for a missing path, a link, and anything that is not a regular file.
const std::string* FakeFileSystem::content_of(const std::string& path) const {
  const Node* node = find(path);
  return node != nullptr && node->link.empty() && node->kind == FileKind::kRegular ? &node->content
                                                                                   : nullptr;
}

std::vector<std::string> FakeFileSystem::paths() const {
  std::vector<std::string> all;
  for_each_path([&](const std::string& path) { all.push_back(path); });
  std::sort(all.begin(), all.end());
  return all;
}

std::vector<std::string> FakeFileSystem::names(const std::string& directory) const {
  std::vector<std::string> found;
  const std::string dir = normal(directory);
  // Only direct children are listed. The root is left out because it is its own parent and would
  // otherwise appear in its own listing with an empty name.
  for (const auto& [path, node] : nodes_)
    if (path != "/" && parent(path) == dir) found.push_back(path.substr(path.rfind('/') + 1));
  std::sort(found.begin(), found.end());
  return found;
}

void FakeFileSystem::terminate() {
  // The lambda below captures nothing, so it reaches this object through a static pointer, set
  // anew on every call.
  static FakeFileSystem* disk = nullptr;
  disk = this;
  files::pending_removals::remove_all([](std::intptr_t folder, const char* name) {
    // The folder value is the node index that termination_handle() gave, so the path is the
    // folder's current one even after a move.
    disk->remove_at(join(disk->folder_path(static_cast<std::uint64_t>(folder)), name));
  });
  // The process would end here; the tests go on with a table open again.
  files::pending_removals::reset();
}

void FakeFileSystem::set_mode(const std::string& path, std::uint32_t mode) {
  find(path)->mode = mode;
}

void FakeFileSystem::set_group(const std::string& path, std::uint32_t group) {
  find(path)->group = group;
}

void FakeFileSystem::set_links(const std::string& path, std::uint64_t links) {
  find(path)->links = links;
}

void FakeFileSystem::set_acl(const std::string& path, std::string bytes) {
  find(path)->acl = std::move(bytes);
}

void FakeFileSystem::set_acl_failure(const std::string& path, Failure why) {
  find(path)->acl_failure = why;
}

void FakeFileSystem::set_current_folder(const std::string& path, std::string name) {
  current_ = normal(path);
  current_name_ = std::move(name);
}

void FakeFileSystem::set_owner(const std::string& path, std::uint32_t owner) {
  find(path)->owner = owner;
}

// Moves a folder with all that is below it. The nodes keep their indexes, so FakeFolder objects
// opened earlier follow them. The destination should be free, as insert() does not overwrite.
void FakeFileSystem::move(const std::string& from, const std::string& to) {
  const std::string source = normal(from), destination = normal(to);
  std::vector<std::string> moving;
  for (const auto& entry : nodes_)
    if (entry.first == source || entry.first.rfind(source + "/", 0) == 0)
      moving.push_back(entry.first);
  // The keys are gathered first because changing them would disturb the walk over the map.
  // Matching on source + "/" keeps "/ab" in place when "/a" moves; from "/a" to "/x", "/a/f"
  // becomes "/x" plus "/f".
  for (const std::string& path : moving) {
    auto node = nodes_.extract(path);
    node.key() = destination + path.substr(source.size());
    nodes_.insert(std::move(node));
  }
}

void FakeFileSystem::before(Step step, int nth, std::function<void()> action) {
  actions_.push_back({step, nth, std::move(action)});
}

void FakeFileSystem::run_actions(Step step) {
  // Kept apart from the counts in failing(): a call turned away between the two checks, such as a
  // replace onto a busy file, counts here but not there.
  const int call = ++action_calls_[static_cast<std::size_t>(step)];
  for (const Action& action : actions_)
    if (action.step == step && action.nth == call) action.run();
}

platform::FileKind FakeFileSystem::kind(const std::string& path) const {
  std::string target;
  if (!follow(path, target)) return FileKind::kMissing;
  const Node* node = find(target);
  return node != nullptr ? node->kind : FileKind::kMissing;
}

// Resolves links at the end of the path only, not in the folders leading to it. A missing target
// still counts as success, with `target` naming the place where nothing was found.
bool FakeFileSystem::follow(const std::string& path, std::string& target) const {
  target = normal(path);
  // Forty links in a row still resolve, as the last pass finds the node behind them; a longer
  // chain or a loop gives false.
  for (int hop = 0; hop <= 40; ++hop) {
    const Node* node = find(target);
    if (node == nullptr || node->link.empty()) return true;
    // A relative link starts from the folder holding it: "/a/b" pointing to "../c" gives
    // "/a/../c", which normal() turns into "/c".
    target = normal(node->link.front() == '/' ? node->link : parent(target) + "/" + node->link);
  }
  return false;
}

// Searches all nodes, since the map is keyed by path. Empty means that the index is gone or is not
// a directory.
std::string FakeFileSystem::folder_path(std::uint64_t index) const {
  for (const auto& [path, node] : nodes_)
    if (node.index == index) return node.kind == FileKind::kDirectory ? path : std::string();
  return {};
}

std::string FakeFileSystem::join(const std::string& folder, std::string_view name) {
  std::string path = folder;
  // The root already ends in a slash, so "/" and "f" give "/f" without a doubled separator.
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return normal(path);
}

void FakeFileSystem::remove_at(const std::string& path) {
  const std::string removed = normal(path);
  // Only a removal that took something away is noted. Children of a removed folder are not
  // touched.
  if (nodes_.erase(removed) > 0) note("remove " + removed);
}

bool FakeFileSystem::busy_at(const std::string& path) const {
  const Node* node = find(path);
  // The file is free again as soon as the clock reaches held_until, not one tick later.
  return node != nullptr && node->held_until > clock_;
}

// A folder by its node: moved, it is still the same folder.
class FakeFileSystem::FakeFolder final : public platform::Folder {
 public:
  FakeFolder(FakeFileSystem& fs, std::uint64_t index) : fs_(fs), index_(index) {}

  // A name that does not exist is not an error here: the call succeeds with a freshly reset
  // status.
  FileFailure status(std::string_view name, FileStatus& status) override {
    fs_.run_actions(Step::kStatus);
    return status_of(at(name), status);
  }
  FileFailure access_acl(std::string_view name, FileKind, std::string& bytes) override {
    bytes.clear();
    // An empty name asks about the folder itself.
    const Node* node = fs_.find(name.empty() ? fs_.folder_path(index_) : at(name));
    if (node == nullptr) return {Failure::kNotFound, {}};
    if (node->acl_failure != Failure::kNone) return {node->acl_failure, {}};
    bytes = node->acl;
    return {};
  }
  FileFailure own_status(FileStatus& status) override {
    const std::string path = fs_.folder_path(index_);
    // Unlike status(), this fails when there is nothing, because an open folder that has vanished
    // is an error.
    if (path.empty()) return {Failure::kNotFound, {}};
    return status_of(path, status);
  }
  FileFailure open_folder(std::string_view name,
                          std::unique_ptr<platform::Folder>& folder) override {
    fs_.run_actions(Step::kOpenFolder);
    const std::string path = at(name);
    const Node* node = fs_.find(path);
    if (node == nullptr) return {Failure::kNotFound, {}};
    // Links are refused, not followed, so the caller has to resolve them with read_link() and open
    // each folder by its real name.
    if (!node->link.empty()) return {Failure::kChanged, {}};
    if (node->kind != FileKind::kDirectory) return {Failure::kNotADirectory, {}};
    folder = std::make_unique<FakeFolder>(fs_, node->index);
    return {};
  }
  FileFailure read_link(std::string_view name, platform::LinkReading& reading) override {
    fs_.run_actions(Step::kReadLink);
    const std::string path = at(name);
    const Node* node = fs_.find(path);
    if (node == nullptr) return {Failure::kNotFound, {}};
    // The mirror of open_folder(): here a node that is not a link gives kChanged.
    if (node->link.empty()) return {Failure::kChanged, {}};
    reading = {};
    if (FileFailure f = status_of(path, reading.link); f.failed()) return f;
    reading.target = node->link;
    return {};
  }
  FileFailure open_read(std::string_view name, platform::ReadAccept accept,
                        std::unique_ptr<platform::ReadStream>& stream) override {
    fs_.run_actions(Step::kOpenRead);
    const std::string path = at(name);
    const Node* node = fs_.find(path);
    if (node == nullptr) return {Failure::kNotFound, {}};
    // Tested before the kind, as a link's node carries a default kind that says nothing about its
    // target.
    if (!node->link.empty()) return {Failure::kChanged, {}};
    if (node->kind == FileKind::kDirectory) return {Failure::kIsDirectory, {}};
    if (node->kind != FileKind::kRegular && accept == platform::ReadAccept::kRegularOnly)
      return {Failure::kNotRegularFile, {}};
    // The content is copied now, so later writes, renames or removals do not affect what this
    // stream reads.
    stream = std::make_unique<Reader>(fs_, path, node->content, node->index);
    return {};
  }
  FileFailure check_writable(std::string_view name, const FileStatus&) override {
    // Only an existing read-only node is refused; a missing name passes.
    const Node* node = fs_.find(at(name));
    return node != nullptr && node->read_only ? FileFailure{Failure::kAccessDenied, {}}
                                              : FileFailure{};
  }
  FileFailure open_direct(std::string_view name, const FileStatus& status,
                          std::unique_ptr<platform::WritableFile>& file) override {
    const std::string path = at(name);
    const Node* node = fs_.find(path);
    if (node == nullptr) return {Failure::kNotFound, {}};
    // The file must still be the one the caller saw. One removed and added again under the same
    // name has a new index and gives kChanged.
    if (!node->link.empty() || !(platform::FileIdentity{1, node->index} == status.identity))
      return {Failure::kChanged, {}};
    if (node->kind == FileKind::kFifo && !node->has_reader)
      return {Failure::kFifoWithoutReader, {}};
    file = std::make_unique<File>(fs_, path);
    return {};
  }
  FileFailure create_claimed(std::string_view name, const FileStatus* replaced,
                             std::unique_ptr<platform::ClaimedFile>& file) override {
    // Before the folder's path is looked up, so that an action may move or remove the folder just
    // ahead of the creation.
    fs_.run_actions(Step::kCreate);
    const std::string folder = fs_.folder_path(index_);
    if (folder.empty()) return {Failure::kNotFound, {}};
    const std::string created = join(folder, name);
    Failure why;
    // A scripted fault goes ahead of denied access and of an existing name, and it is counted even
    // when one of those would have applied.
    if (fs_.failing(Step::kCreate, created, why)) return {why, {}};
    const Node* directory = fs_.find(folder);
    if (directory->deny_create) return {Failure::kAccessDenied, {}};
    if (fs_.find(created) != nullptr) return {Failure::kExists, {}};
    Node node;
    // A file meant to replace another starts with that one's permissions.
    node.mode = replaced != nullptr ? replaced->permissions : 0644;
    // The claim keeps remove_unclaimed() away from the file until close() or a successful
    // replace() gives it up.
    node.claimed = true;
    fs_.add(created, std::move(node));
    fs_.note("create " + created + (fs_.hold_depth_ > 0 ? " (held)" : ""));
    auto made = std::make_unique<File>(fs_, created);
    // Stores the folder by index, so that replace() finds the right place even if the folder moves
    // in the meantime.
    made->place(index_, std::string(name));
    file = std::move(made);
    return {};
  }
  std::vector<std::string> list() override {
    ++fs_.listings_;
    return fs_.names(fs_.folder_path(index_));
  }
  void remove_unclaimed(std::string_view name, const std::vector<std::uint32_t>& owners) override {
    const std::string path = at(name);
    const Node* node = fs_.find(path);
    // Deletes only regular files that no open File claims. An empty owner list accepts every
    // owner; otherwise the node's owner must be in it.
    if (node != nullptr && node->kind == FileKind::kRegular && node->link.empty() &&
        !node->claimed &&
        (owners.empty() || std::find(owners.begin(), owners.end(), node->owner) != owners.end()))
      fs_.remove_at(path);
  }
  void remove(std::string_view name) override { fs_.remove_at(at(name)); }
  bool busy(std::string_view name) override { return fs_.busy_at(at(name)); }
  void sync() override { fs_.note("sync-dir " + fs_.folder_path(index_)); }
  // Compared as text with a normalized path, so the argument must be in that form too. After a
  // move the old path no longer matches.
  bool still_at(std::string_view path) override { return fs_.folder_path(index_) == path; }
  std::intptr_t termination_handle() const override { return static_cast<std::intptr_t>(index_); }
  std::string termination_name(std::string_view name) const override { return std::string(name); }

 private:
  // What is at `path`, links not followed.
  FileFailure status_of(const std::string& path, FileStatus& status) const {
    status = {};
    const Node* node = fs_.find(path);
    if (node == nullptr) return {};
    // A link is reported as kLink, since its node's own kind is only the default.
    status.kind = node->link.empty() ? node->kind : FileKind::kLink;
    status.identity = {1, node->index};
    status.permissions = node->mode;
    status.owner = node->owner;
    status.group = node->group;
    status.links = node->links;
    return {};
  }

  std::string at(std::string_view name) const { return join(fs_.folder_path(index_), name); }

  FakeFileSystem& fs_;
  std::uint64_t index_;
};

FileFailure FakeFileSystem::open_root(std::string_view root,
                                      std::unique_ptr<platform::Folder>& folder) {
  // An empty root stands for the current folder; any other value opens "/".
  const Node* start = find(root.empty() ? current_ : std::string("/"));
  if (start == nullptr) return {Failure::kNotFound, {}};
  folder = std::make_unique<FakeFolder>(*this, start->index);
  return {};
}

bool FakeFileSystem::random_bytes(unsigned char* bytes, std::size_t count) {
  // One value fills the whole request, whatever its length. Queued draws are used up first; after
  // that a counter supplies the value, so that two requests in a row differ and names made from
  // them do not repeat at once.
  unsigned char b = 0;
  if (!random_.empty()) {
    b = random_.front().front();
    random_.pop_front();
  } else {
    b = ++random_counter_;
  }
  std::fill(bytes, bytes + count, b);
  return true;
}

}  // namespace brivalto::testing
