// A file system in memory that fails on request, for testing what is built
// on the platform's primitives without touching the disk: the n-th write,
// sync, rename or create fails with a chosen reason, a file is held open by
// "another program" for a while, random names collide, and every durable
// step is written to a journal.
#ifndef BRIVALTO_TESTS_FAKE_FILE_SYSTEM_H_
#define BRIVALTO_TESTS_FAKE_FILE_SYSTEM_H_

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/file_system.h"
#include "platform/posix_acl.h"

namespace brivalto::testing {

// An access ACL in the bytes the system stores it as.
std::string encode_acl(const std::vector<platform::AclEntry>& entries);

class FakeFileSystem final : public platform::FileSystem {
 public:
  using Failure = platform::Failure;
  using FileKind = platform::FileKind;

  // kOpenFolder, kOpenRead, kReadLink and kStatus are the openings of a
  // folder, of a file for reading and of a link to read it, and the look at
  // a name in a folder, for before() only.
  enum class Step {
    kCreate,
    kWrite,
    kSync,
    kReplace,
    kClose,
    kRead,
    kOpenFolder,
    kOpenRead,
    kReadLink,
    kStatus
  };

  FakeFileSystem();
  ~FakeFileSystem() override;

  // Setting up. Paths are absolute ("/box/out.ans"); a relative one lies in "/".
  void add_directory(const std::string& path);
  void add_file(const std::string& path, std::string content, std::uint32_t mode = 0644);
  void add_link(const std::string& path, const std::string& target);
  // A device, or a FIFO with or without a program reading it.
  void add_special(const std::string& path, FileKind kind, bool has_reader = true);
  void set_read_only(const std::string& path);
  // Creating files in the directory is refused.
  void deny_create_in(const std::string& directory);
  // A file of a run still writing it, which leftover removal leaves alone.
  void claim(const std::string& path);
  // Removes a file, as another program would.
  void remove(const std::string& path) { remove_at(path); }

  // Faults. The `nth` call of the step, counted from 1 over all files,
  // fails with `why`; a failing write stores the first half of its bytes.
  void fail(Step step, int nth, Failure why);
  // The same for the `nth` call of the step on a path that begins with
  // `prefix`, counted apart from the calls above: the file created, written,
  // synced, closed or read (links followed), or the target of a rename.
  void fail_path(Step step, const std::string& prefix, int nth, Failure why);
  // Another program holds `path` for this many milliseconds of the pauses
  // the code takes.
  void hold_open(const std::string& path, int milliseconds);
  // The next random names, as the byte each of their 12 bytes is.
  void next_random(std::vector<unsigned char> bytes);

  // The spelling of paths the walk is given; POSIX's unless set. Whatever
  // the root, the walk starts at "/", and names are compared as bytes.
  void set_syntax(const platform::PathSyntax& syntax) { syntax_ = &syntax; }

  // Looking.
  bool exists(const std::string& path) const;
  // A symbolic link's target as made, or "" for anything else.
  std::string link(const std::string& path) const;
  std::string content(const std::string& path) const;
  std::uint32_t mode(const std::string& path) const;
  // The same without a copy, for the fuzzers: a link's target, or null for
  // anything else; a regular file's content, or null for anything else.
  const std::string* link_of(const std::string& path) const;
  const std::string* content_of(const std::string& path) const;
  // Every path there is, "/" included, sorted.
  std::vector<std::string> paths() const;
  // The same, in no order and without a copy.
  template <typename Visit>
  void for_each_path(Visit visit) const {
    for (const auto& entry : nodes_) visit(entry.first);
  }
  // Names in a directory, sorted.
  std::vector<std::string> names(const std::string& directory) const;
  // "create P", "write P", "sync P", "rename P Q", "sync-dir D", "remove P",
  // "close P", in order; "create" and "rename" say "(held)" when
  // termination was held.
  const std::vector<std::string>& journal() const { return journal_; }
  int paused_milliseconds() const { return clock_; }
  // How often a directory was listed; how often a step was taken.
  int listings() const { return listings_; }
  int calls(Step step) const { return action_calls_[static_cast<std::size_t>(step)]; }
  int termination_holds() const { return hold_depth_; }
  // What a termination handler does, with this file system as the disk.
  void terminate();

  // Who the run runs as, and who owns what is made from now on; the owner
  // of one file or link.
  void set_process_owner(std::uint32_t owner) { process_owner_ = owner; }
  // The run's account as Windows names it ("S-1-5-18"), in place of the number.
  void set_run_account(std::string id) { run_account_ = std::move(id); }
  void set_owner(const std::string& path, std::uint32_t owner);
  // The permission bits, group and count of names of one file or folder;
  // the group that is the run's account's private one.
  void set_mode(const std::string& path, std::uint32_t mode);
  void set_group(const std::string& path, std::uint32_t group);
  void set_links(const std::string& path, std::uint64_t links);
  void set_private_group(std::uint32_t group) { private_group_ = group; }
  // The access ACL of one file or folder, in the system's bytes; an ACL
  // that cannot be read fails with `why`.
  void set_acl(const std::string& path, std::string bytes);
  void set_acl_failure(const std::string& path, Failure why);
  // The folder a relative path begins at, and the name it gives for it
  // ("" when it gives none).
  void set_current_folder(const std::string& path, std::string name);
  // Renames a file or a folder with all it holds, as another program would
  // meanwhile; open folders follow it.
  void move(const std::string& from, const std::string& to);
  // Runs `action` just before the `nth` call of the step (counted apart from
  // the faults): what another program does between two steps of the run.
  void before(Step step, int nth, std::function<void()> action);
  // The kind of what `path` leads to, links followed; kMissing on a loop.
  FileKind kind(const std::string& path) const;

  // platform::FileSystem
  const platform::PathSyntax& syntax() const override { return *syntax_; }
  bool same_name(std::string_view a, std::string_view b) const override { return a == b; }
  platform::FileFailure open_root(std::string_view root,
                                  std::unique_ptr<platform::Folder>& folder) override;
  std::string current_folder_name() override { return current_name_; }
  std::string owner(const platform::FileStatus& status) const override {
    return std::to_string(status.owner);
  }
  std::string run_account() const override {
    return run_account_ ? *run_account_ : std::to_string(process_owner_);
  }
  std::vector<std::string> root_accounts() const override { return {"0"}; }
  std::string owner_name(const platform::FileStatus& status) const override {
    return std::to_string(status.owner);
  }
  std::string run_account_name() const override { return std::to_string(process_owner_); }
  bool has_numbered_owners() const override { return true; }
  std::string group_name(std::uint32_t group) const override {
    return "group " + std::to_string(group);
  }
  bool is_private_group(std::uint32_t group) const override { return group == private_group_; }
  bool random_bytes(unsigned char* bytes, std::size_t count) override;
  void pause_milliseconds(int milliseconds) override { clock_ += milliseconds; }
  void hold_termination() override { ++hold_depth_; }
  void release_termination() override { --hold_depth_; }

 private:
  struct Node {
    FileKind kind = FileKind::kRegular;
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    std::uint64_t links = 1;
    std::string content;
    std::string link;  // a symbolic link's target when not empty
    std::string acl;
    Failure acl_failure = Failure::kNone;
    std::uint32_t mode = 0644;
    std::uint64_t index = 0;
    bool read_only = false;
    bool has_reader = true;
    bool claimed = false;
    bool deny_create = false;
    int held_until = 0;
  };
  class File;
  class Reader;
  class FakeFolder;

  static std::string normal(const std::string& path);
  static std::string parent(const std::string& path);
  Node* find(const std::string& path);
  const Node* find(const std::string& path) const;
  // Follows links; false on a loop.
  bool follow(const std::string& path, std::string& target) const;
  // Where the folder of this index is now; "" when it is gone.
  std::string folder_path(std::uint64_t index) const;
  static std::string join(const std::string& folder, std::string_view name);
  void remove_at(const std::string& path);
  bool busy_at(const std::string& path) const;
  void run_actions(Step step);
  // Whether the step's call now due fails; `why` is then its reason.
  bool failing(Step step, Failure& why);
  // The same, and then the faults set by path for `path`.
  bool failing(Step step, const std::string& path, Failure& why);
  void note(std::string entry) { journal_.push_back(std::move(entry)); }
  Node& add(const std::string& path, Node node);

  // Hashed: a sorted map's lookups compare whole paths several times over,
  // and under the fuzzer every comparison is traced.
  std::unordered_map<std::string, Node> nodes_;
  const platform::PathSyntax* syntax_ = &platform::posix_path_syntax();
  static constexpr std::size_t kSteps = static_cast<std::size_t>(Step::kStatus) + 1;
  std::map<int, Failure> faults_[kSteps];
  int calls_[kSteps] = {};
  struct PathFault {
    Step step;
    std::string prefix;
    int nth;
    Failure why;
    int calls = 0;
  };
  std::vector<PathFault> path_faults_;
  std::deque<std::vector<unsigned char>> random_;
  unsigned char random_counter_ = 0;
  int listings_ = 0;
  std::vector<std::string> journal_;
  std::uint64_t next_index_ = 1;
  int clock_ = 0;
  int hold_depth_ = 0;
  std::uint32_t process_owner_ = 1000;
  std::optional<std::string> run_account_;
  std::uint32_t private_group_ = 0xFFFFFFFF;
  std::string current_ = "/";
  std::string current_name_ = "/";
  struct Action {
    Step step;
    int nth;
    std::function<void()> run;
  };
  std::vector<Action> actions_;
  int action_calls_[kSteps] = {};
};

}  // namespace brivalto::testing

#endif  // BRIVALTO_TESTS_FAKE_FILE_SYSTEM_H_
