#include "fake_file_system.h"

#include <algorithm>

#include "platform/replacing_file.h"

namespace brivalto::testing {

using platform::FileFailure;
using platform::FileStatus;
using platform::WritableFile;

class FakeFileSystem::File final : public WritableFile {
 public:
  File(FakeFileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}

  FileFailure write(std::string_view bytes) override {
    Node* node = fs_.find(path_);
    if (node == nullptr) return {Failure::kIoError, {}};
    Failure why;
    if (fs_.failing(Step::kWrite, path_, why)) {
      node->content.append(bytes.substr(0, bytes.size() / 2));
      return {why, {}};
    }
    node->content.append(bytes);
    fs_.note("write " + path_);
    return {};
  }
  FileFailure sync() override {
    Failure why;
    if (fs_.failing(Step::kSync, path_, why)) return {why, {}};
    fs_.note("sync " + path_);
    return {};
  }
  FileFailure close() override {
    if (closed_) return {};
    closed_ = true;
    if (Node* node = fs_.find(path_)) node->claimed = false;
    fs_.note("close " + path_);
    Failure why;
    if (fs_.failing(Step::kClose, path_, why)) return {why, {}};
    return {};
  }
  void renamed(std::string path) { path_ = std::move(path); }

 private:
  FakeFileSystem& fs_;
  std::string path_;
  bool closed_ = false;
};

// A snapshot of the content at the open, as the tool reads it once.
class FakeFileSystem::Reader final : public platform::ReadStream {
 public:
  Reader(FakeFileSystem& fs, std::string path, std::string bytes)
      : fs_(fs), path_(std::move(path)), bytes_(std::move(bytes)) {}

  std::int64_t size() const override { return static_cast<std::int64_t>(bytes_.size()); }
  bool seek(std::int64_t offset) override {
    if (offset < 0) return false;
    at_ = static_cast<std::size_t>(offset);
    return true;
  }
  std::int64_t read(char* buffer, std::size_t n, FileFailure& failure) override {
    Failure why;
    if (fs_.failing(Step::kRead, path_, why)) {
      failure = {why, {}};
      return -1;
    }
    std::size_t count = at_ < bytes_.size() ? std::min(n, bytes_.size() - at_) : 0;
    std::copy_n(bytes_.data() + at_, count, buffer);
    at_ += count;
    return static_cast<std::int64_t>(count);
  }

 private:
  FakeFileSystem& fs_;
  std::string path_;
  std::string bytes_;
  std::size_t at_ = 0;
};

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
    if (length == 0 || (path[at] == '.' && (length == 1 || (length == 2 && path[at + 1] == '.'))))
      return false;
    if (end == path.size()) return true;
    at = end + 1;
  }
}

}  // namespace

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
  const std::string& normalized = copy.empty() ? path : copy;
  std::size_t slash = normalized.rfind('/');
  return slash == 0 ? "/" : normalized.substr(0, slash);
}

FakeFileSystem::Node* FakeFileSystem::find(const std::string& path) {
  auto it = is_normal(path) ? nodes_.find(path) : nodes_.find(normal(path));
  return it == nodes_.end() ? nullptr : &it->second;
}

const FakeFileSystem::Node* FakeFileSystem::find(const std::string& path) const {
  auto it = is_normal(path) ? nodes_.find(path) : nodes_.find(normal(path));
  return it == nodes_.end() ? nullptr : &it->second;
}

FakeFileSystem::Node& FakeFileSystem::add(const std::string& path, Node node) {
  node.index = next_index_++;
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

void FakeFileSystem::add_link(const std::string& path, const std::string& target) {
  Node node;
  node.link = target;
  add(path, std::move(node));
}

void FakeFileSystem::add_special(const std::string& path, FileKind kind, bool has_reader) {
  Node node;
  node.kind = kind;
  node.has_reader = has_reader;
  add(path, std::move(node));
}

void FakeFileSystem::set_read_only(const std::string& path) { find(path)->read_only = true; }
void FakeFileSystem::deny_create_in(const std::string& directory) {
  find(directory)->deny_create = true;
}
void FakeFileSystem::claim(const std::string& path) { find(path)->claimed = true; }

void FakeFileSystem::fail(Step step, int nth, Failure why) {
  faults_[static_cast<std::size_t>(step)][nth] = why;
}

void FakeFileSystem::fail_path(Step step, const std::string& prefix, int nth, Failure why) {
  path_faults_.push_back({step, prefix, nth, why});
}

void FakeFileSystem::hold_open(const std::string& path, int milliseconds) {
  find(path)->held_until = clock_ + milliseconds;
}

void FakeFileSystem::next_random(std::vector<unsigned char> bytes) {
  for (unsigned char b : bytes) random_.push_back({b});
}

bool FakeFileSystem::failing(Step step, Failure& why) {
  const auto index = static_cast<std::size_t>(step);
  int call = ++calls_[index];
  const std::map<int, Failure>& faults = faults_[index];
  auto fault = faults.find(call);
  if (fault == faults.end()) return false;
  why = fault->second;
  return true;
}

bool FakeFileSystem::failing(Step step, const std::string& path, Failure& why) {
  if (failing(step, why)) return true;
  for (PathFault& fault : path_faults_) {
    if (fault.step != step || path.rfind(fault.prefix, 0) != 0) continue;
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
  for (const auto& [path, node] : nodes_)
    if (path != "/" && parent(path) == dir) found.push_back(path.substr(path.rfind('/') + 1));
  std::sort(found.begin(), found.end());
  return found;
}

void FakeFileSystem::terminate() {
  static FakeFileSystem* disk = nullptr;
  disk = this;
  platform::pending_removals::remove_all([](const char* path) { disk->remove(path); });
  // The process would end here; the tests go on with a table open again.
  platform::pending_removals::reset();
}

std::size_t FakeFileSystem::name_start(std::string_view path) const {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

bool FakeFileSystem::follow(const std::string& path, std::string& target) const {
  target = normal(path);
  for (int hop = 0; hop <= 40; ++hop) {
    const Node* node = find(target);
    if (node == nullptr || node->link.empty()) return true;
    target = normal(node->link.front() == '/' ? node->link : parent(target) + "/" + node->link);
  }
  return false;
}

FileFailure FakeFileSystem::resolve(const std::string& path, std::string& target,
                                    FileStatus& status) {
  if (!follow(path, target)) return {Failure::kLinkLoop, {}};
  FileFailure failure = this->status(target, status);
  return failure.failed() ? platform::locate_failure(*this, failure.why, path) : failure;
}

FileFailure FakeFileSystem::status(const std::string& path, FileStatus& status) {
  std::string target;
  if (!follow(path, target)) return {Failure::kLinkLoop, {}};
  for (std::string up = parent(target); up != "/"; up = parent(up)) {
    const Node* above = find(up);
    if (above != nullptr && above->kind != FileKind::kDirectory)
      return {Failure::kNotADirectory, {}};
  }
  status = {};
  if (const Node* node = find(target)) {
    status.kind = node->kind;
    status.identity = {1, node->index};
    status.mode = node->mode;
  }
  return {};
}

FileFailure FakeFileSystem::open_read(const std::string& path, platform::ReadAccept accept,
                                      std::unique_ptr<platform::ReadStream>& stream) {
  FileStatus st;
  if (FileFailure failure = status(path, st); failure.failed())
    return platform::locate_failure(*this, failure.why, path);
  if (st.kind == FileKind::kMissing)
    return platform::locate_failure(*this, Failure::kNotFound, path);
  if (st.kind == FileKind::kDirectory) return {Failure::kIsDirectory, {}};
  if (st.kind != FileKind::kRegular && accept == platform::ReadAccept::kRegularOnly)
    return {Failure::kNotRegularFile, {}};
  std::string target;
  follow(path, target);
  stream = std::make_unique<Reader>(*this, target, find(target)->content);
  return {};
}

FileFailure FakeFileSystem::check_writable(const std::string& target, const FileStatus&) {
  const Node* node = find(target);
  return node != nullptr && node->read_only ? FileFailure{Failure::kAccessDenied, {}}
                                            : FileFailure{};
}

bool FakeFileSystem::same_place(const std::string& a, const std::string& b) {
  return normal(a) == normal(b);
}

FileFailure FakeFileSystem::open_direct(const std::string& target, const FileStatus&,
                                        std::unique_ptr<WritableFile>& file) {
  const Node* node = find(target);
  if (node == nullptr) return {Failure::kNotFound, {}};
  if (node->kind == FileKind::kFifo && !node->has_reader) return {Failure::kFifoWithoutReader, {}};
  file = std::make_unique<File>(*this, normal(target));
  return {};
}

bool FakeFileSystem::random_bytes(unsigned char* bytes, std::size_t count) {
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

FileFailure FakeFileSystem::create_claimed(const std::string& path, const FileStatus* replaced,
                                           std::unique_ptr<WritableFile>& file) {
  Failure why;
  const std::string created = normal(path);
  if (failing(Step::kCreate, created, why)) return {why, {}};
  const Node* directory = find(parent(created));
  if (directory == nullptr) return {Failure::kNotFound, {}};
  if (directory->deny_create) return {Failure::kAccessDenied, {}};
  if (find(created) != nullptr) return {Failure::kExists, {}};
  Node node;
  node.mode = replaced != nullptr ? replaced->mode : 0644;
  node.claimed = true;
  add(created, std::move(node));
  note("create " + created + (hold_depth_ > 0 ? " (held)" : ""));
  file = std::make_unique<File>(*this, created);
  return {};
}

std::vector<std::string> FakeFileSystem::list(const std::string& directory) {
  ++listings_;
  return names(directory.empty() ? "/" : directory);
}

void FakeFileSystem::remove_unclaimed(const std::string& path) {
  const Node* node = find(path);
  if (node != nullptr && node->kind == FileKind::kRegular && node->link.empty() && !node->claimed)
    remove(path);
}

void FakeFileSystem::remove(const std::string& path) {
  const std::string removed = normal(path);
  if (nodes_.erase(removed) > 0) note("remove " + removed);
}

FileFailure FakeFileSystem::replace(WritableFile& file, const std::string& temporary,
                                    const std::string& target, bool) {
  if (busy(target)) return {Failure::kInUse, {}};
  Failure why;
  const std::string to = normal(target);
  if (failing(Step::kReplace, to, why)) return {why, {}};
  const std::string from = normal(temporary);
  auto moved = nodes_.extract(from);
  if (moved.empty()) return {Failure::kNotFound, {}};
  moved.key() = to;
  nodes_.erase(to);
  nodes_.insert(std::move(moved));
  note("rename " + from + " " + to + (hold_depth_ > 0 ? " (held)" : ""));
  auto& fake = static_cast<File&>(file);
  fake.renamed(to);
  return fake.close();
}

bool FakeFileSystem::busy(const std::string& path) {
  const Node* node = find(path);
  return node != nullptr && node->held_until > clock_;
}

void FakeFileSystem::sync_directory(const std::string& directory) {
  note("sync-dir " + normal(directory.empty() ? "/" : directory));
}

platform::FileKind FakeFileSystem::kind(const std::string& path) {
  std::string target;
  if (!follow(path, target)) return FileKind::kMissing;
  const Node* node = find(target);
  return node != nullptr ? node->kind : FileKind::kMissing;
}

std::string FakeFileSystem::directory_named(const std::string& path) { return parent(path); }

}  // namespace brivalto::testing
