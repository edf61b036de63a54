// The rules of replacing a screen, each from one table and run on both file
// systems: the fake one in memory and the real one on disk.
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "fake_file_system.h"
#include "files/replacing_file.h"
#include "gtest/gtest.h"
#include "support.h"

namespace brivalto::files {
namespace {

using platform::Failure;

// A box in memory.
class FakeBox {
 public:
  // Both members are built before this body runs, so `root` can be read here though it is declared
  // further down.
  FakeBox() { fs_.add_directory(root); }
  platform::FileSystem& system() { return fs_; }
  void folder(const std::string& name) { fs_.add_directory(at(name)); }
  void file(const std::string& name, const std::string& content) {
    fs_.add_file(at(name), content);
  }
  // The fake refuses no link, so the tests that need links run in full on this box. `target` is
  // stored as given, without the root in front, so a relative one stays relative.
  bool link(const std::string& name, const std::string& target) {
    fs_.add_link(at(name), target);
    return true;
  }
  std::string content(const std::string& name) const { return fs_.content(at(name)); }
  std::string link_target(const std::string& name) const { return fs_.link(at(name)); }
  // An empty name means the root itself, since at("") would spell it "/box/" with a slash at its
  // end.
  std::vector<std::string> names(const std::string& name = "") const {
    return fs_.names(name.empty() ? root : at(name));
  }
  // Every path with its content.
  std::map<std::string, std::string> everything() const {
    std::map<std::string, std::string> all;
    // Joins content and link target, so that a change to either shows when two snapshots are
    // compared.
    for (const std::string& path : fs_.paths()) all[path] = fs_.content(path) + fs_.link(path);
    return all;
  }
  std::string at(const std::string& name) const { return root + "/" + name; }

  const std::string root = "/box";

 private:
  testing::FakeFileSystem fs_;
};

// A box on the disk.
class DiskBox {
 public:
  platform::FileSystem& system() { return platform::system_file_system(); }
  // Makes one level only, so the parent has to be there first; it throws when the folder cannot be
  // made.
  void folder(const std::string& name) { std::filesystem::create_directory(at(name)); }
  void file(const std::string& name, const std::string& content) {
    testing::write_file(at(name), content);
  }
  // False where the system makes no links for this account (Windows, wine).
  bool link(const std::string& name, const std::string& target) {
    // The overload with an error code does not throw, so a refused link becomes a plain false that
    // a test can act on.
    std::error_code error;
    std::filesystem::create_symlink(target, at(name), error);
    return !error;
  }
  std::string content(const std::string& name) const { return testing::read_file(at(name)); }
  // Gives "" for what is no link. generic_string() keeps forward slashes on Windows too, so the
  // tests can compare with one spelling.
  std::string link_target(const std::string& name) const {
    std::error_code error;
    std::filesystem::path target = std::filesystem::read_symlink(at(name), error);
    return error ? std::string() : target.generic_string();
  }
  std::vector<std::string> names(const std::string& name = "") const {
    return testing::list_dir(name.empty() ? root : at(name));
  }
  std::map<std::string, std::string> everything() const {
    std::map<std::string, std::string> all;
    // The iterator does not walk into linked folders unless told to, so a link adds one entry and
    // not a second copy of a tree.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      const std::string path = entry.path().generic_string();
      // Links are asked for first because is_regular_file() follows them: his-link.ans would
      // otherwise be recorded with the content of the file it leads to.
      if (entry.is_symlink())
        all[path] = "-> " + std::filesystem::read_symlink(entry.path()).generic_string();
      else if (entry.is_regular_file())
        all[path] = testing::read_file(path);
      else
        all[path] = "";
    }
    return all;
  }
  std::string at(const std::string& name) const { return root + "/" + name; }

 private:
  // Has to stand before `root`, whose initializer reads it: members are built in the order they
  // are declared. It also keeps the folder for as long as the box lives.
  testing::TempDir dir_;

 public:
  const std::string root = dir_.path();
};

// The fixture is built anew for each test, so no test sees files another one made.
template <typename Box>
class ReplacingRules : public ::testing::Test {
 protected:
  // One whole run for one screen: each call makes its own RunFiles, so no held folder or listing
  // passes from one call to the next. The `mailer` paths are registered before open(), so that the
  // list is complete when `path` is judged. False means either a refused path or a failed commit.
  bool replace(const std::string& path, const std::string& content,
               const std::vector<std::string>& mailer = {}) {
    RunFiles run(box_.system());
    for (const std::string& kept : mailer) run.never_write(kept, Failure::kScreenIsMailerFile);
    ReplacingFile file(run);
    if (!file.open(path)) return false;
    file.write(content);
    return file.commit();
  }
  Box box_;
};

using Boxes = ::testing::Types<FakeBox, DiskBox>;
// Runs each test below once for each box type, so a rule that the fake and the disk keep
// differently fails on one of them.
TYPED_TEST_SUITE(ReplacingRules, Boxes);

TYPED_TEST(ReplacingRules, AScreenIsMadeThenReplacedAndNothingElseStays) {
  // The base class depends on the type parameter here, so its members are found only through
  // `this->`.
  auto& box = this->box_;
  ASSERT_TRUE(this->replace(box.at("s.ans"), "eins"));
  EXPECT_EQ(box.content("s.ans"), "eins");
  ASSERT_TRUE(this->replace(box.at("s.ans"), "zwei"));
  EXPECT_EQ(box.content("s.ans"), "zwei");
  // The list is exact, so a temporary file left by either run would show as an extra name.
  EXPECT_EQ(box.names(), std::vector<std::string>{"s.ans"});
}

// Each path is opened in a run of its own and has to fail with the expected reason and part; one
// snapshot around the whole loop shows that no attempt left a trace.
TYPED_TEST(ReplacingRules, RefusedPathsWriteNothing) {
  auto& box = this->box_;
  box.file("plain", "x");
  box.folder("sub");
  box.folder("fd");
  box.file("fd/outbound.his", "mailer");
  // loop.ans points to itself. If either link cannot be made, only the cases marked `needs_links`
  // are skipped and the others still run.
  const bool links =
      box.link("his-link.ans", "fd/outbound.his") && box.link("loop.ans", "loop.ans");
  // inbound.his is not there yet: the mailer makes it with its first call.
  const std::vector<std::string> mailer = {box.at("fd/outbound.his"), box.at("fd/inbound.his")};
  struct Case {
    std::string path;
    Failure why;
    std::string part = "";  // the part of the path at fault
    bool needs_links = false;
  };
  // The part named is the first one that fails: missing/deeper/s.ans expects "missing", not
  // "missing/deeper". A slash at the end leaves no file name, so "sub/" gives kNoName where "sub"
  // gives kIsDirectory. The spellings with "." and ".." have to be caught as the mailer's files
  // all the same.
  const std::vector<Case> cases = {
      {"", Failure::kNoName},
      {box.at("sub"), Failure::kIsDirectory},
      {box.at("sub/"), Failure::kNoName},
      {box.at("plain/"), Failure::kNoName},
      {box.at("missing/s.ans"), Failure::kNotFound, box.at("missing")},
      {box.at("missing/deeper/s.ans"), Failure::kNotFound, box.at("missing")},
      {box.at("plain/s.ans"), Failure::kNotADirectory, box.at("plain")},
      {box.at("fd/outbound.his"), Failure::kScreenIsMailerFile},
      {box.at("fd/./outbound.his"), Failure::kScreenIsMailerFile},
      {box.at("sub/../fd/outbound.his"), Failure::kScreenIsMailerFile},
      {box.at("fd/inbound.his"), Failure::kScreenIsMailerFile},
      {box.at("sub/../fd/inbound.his"), Failure::kScreenIsMailerFile},
      {box.at("his-link.ans"), Failure::kScreenIsMailerFile, "", true},
      {box.at("loop.ans"), Failure::kLinkLoop, "", true},
  };
  // Taken after the setup, so the links and the mailer's file belong to the expected state.
  const auto before = box.everything();
  for (const Case& c : cases) {
    if (c.needs_links && !links) continue;
    RunFiles run(box.system());
    for (const std::string& kept : mailer) run.never_write(kept, Failure::kScreenIsMailerFile);
    ReplacingFile file(run);
    EXPECT_FALSE(file.open(c.path)) << c.path;
    EXPECT_EQ(file.failure().why, c.why) << c.path;
    EXPECT_EQ(file.failure().part, c.part) << c.path;
  }
  EXPECT_EQ(box.everything(), before);
  // Other files beside them are screens like any other.
  EXPECT_TRUE(this->replace(box.at("fd/outbound.ans"), "neu", mailer));
  // This also shows that registering inbound.his with never_write() did not create it.
  EXPECT_EQ(box.names("fd"), (std::vector<std::string>{"outbound.ans", "outbound.his"}));
}

TYPED_TEST(ReplacingRules, ALinkIsKeptAndWhatItLeadsToIsReplaced) {
  auto& box = this->box_;
  box.folder("real");
  box.file("real/screen.ans", "alt");
  // link2.ans takes two steps to the file, and dangling.ans leads to a name that does not exist
  // yet in a folder that does.
  if (!box.link("link.ans", "real/screen.ans") || !box.link("link2.ans", "link.ans") ||
      !box.link("dangling.ans", "real/new.ans"))
    GTEST_SKIP() << "this account can make no symbolic links here";
  ASSERT_TRUE(this->replace(box.at("link2.ans"), "neu"));
  EXPECT_EQ(box.content("real/screen.ans"), "neu");
  // Both links are still the links they were, pointing where they pointed.
  EXPECT_EQ(box.link_target("link.ans"), "real/screen.ans");
  EXPECT_EQ(box.link_target("link2.ans"), "link.ans");
  // A link to a file not there yet makes that file.
  ASSERT_TRUE(this->replace(box.at("dangling.ans"), "neu"));
  EXPECT_EQ(box.content("real/new.ans"), "neu");
  EXPECT_EQ(box.link_target("dangling.ans"), "real/new.ans");
  // No temporary file may stay beside the targets either, in the folder the links lead to.
  EXPECT_EQ(box.names("real"), (std::vector<std::string>{"new.ans", "screen.ans"}));
}

// A run killed outright leaves its temporary file; the next run of the
// screen removes exactly the names the tool makes, nothing of a similar
// name.
TYPED_TEST(ReplacingRules, LeftoversGoByTheirExactForm) {
  auto& box = this->box_;
  box.file("s.ans", "alt");
  std::vector<std::string> kept;
  // The table says for each name whether it counts as a leftover; those that do not are collected
  // as the names that have to survive.
  for (const auto& [name, leftover, what] : testing::leftover_names("s.ans")) {
    box.file(name, leftover ? "halb geschrieben" : "fremd");
    if (!leftover) kept.push_back(name);
  }
  ASSERT_TRUE(this->replace(box.at("s.ans"), "neu"));
  kept.push_back("s.ans");
  // Both lists are sorted, as the order of the table need not be the order of the listing.
  std::sort(kept.begin(), kept.end());
  std::vector<std::string> names = box.names();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, kept);
}

}  // namespace
}  // namespace brivalto::files
