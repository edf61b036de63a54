// Runs as an unprivileged account, as a sysop runs the tool: what the rules
// give that account, which a run as root never shows. Started by root, the
// run is user nobody (65534); started by anyone else, it is that account.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "process_support.h"
#include "support.h"

namespace brivalto {
namespace {

using testing::ProcessOptions;
using testing::ProcessResult;
using testing::read_file;
using testing::run_tool;
using testing::write_file;

// The account a run with ProcessOptions::unprivileged runs as.
uid_t unprivileged_account() { return ::geteuid() == 0 ? 65534 : ::geteuid(); }

uid_t owner_of(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-1);
}

// A link at `path` to `target` that belongs to the account the run runs as.
void link_of_the_account(const std::string& target, const std::string& path) {
  ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0) << path;
  if (::geteuid() == 0) {
    ASSERT_EQ(::lchown(path.c_str(), 65534, 65534), 0) << path;
  }
  ASSERT_EQ(owner_of(path), unprivileged_account()) << path;
}

// A mailbox the unprivileged run may read, whose screens it writes in a
// folder of its own; the rest stays root's when root starts the test.
class Unprivileged : public ::testing::Test {
 public:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(fresh()); }

  // A new set-up in a new folder.
  void fresh() {
    box_.reset();
    dir_ = std::make_unique<testing::TempDir>();
    box_ = std::make_unique<testing::Mailbox>(*dir_);
    ASSERT_EQ(::chmod(dir_->path().c_str(), 0755), 0);
    if (::geteuid() == 0 && !testing::reachable_by_others(dir_->path()))
      GTEST_SKIP() << "user nobody cannot reach " << dir_->path()
                   << ": a folder above it is closed to others (set TMPDIR elsewhere)";
    ASSERT_EQ(::chmod(box_->mailer.c_str(), 0755), 0);
    for (const std::string& file : {box_->config, box_->outbound_his, box_->inbound_his})
      ASSERT_EQ(::chmod(file.c_str(), 0644), 0) << file;
    screens_ = *dir_ / "screens";
    std::filesystem::create_directory(screens_);
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(screens_.c_str(), 65534, 65534), 0);
    }
    screen_ = screens_ + "/out.ans";
    write_file(box_->config, "pfad " + box_->mailer +
                                 "\r\nzeitraum 32767\r\nmaximal 50\r\noutbound " + screen_ +
                                 "\r\ninbound " + screens_ + "/in.ans\r\nbbs Test Box\r\n");
  }

  ProcessResult run(const std::string& config, const ProcessOptions& extra = {}) {
    ProcessOptions options = extra;
    options.cwd = dir_->path();
    options.unprivileged = true;
    return run_tool({"-c", config}, options);
  }

  std::unique_ptr<testing::TempDir> dir_;
  std::unique_ptr<testing::Mailbox> box_;
  std::string screens_, screen_;
};

// The link rule's "the account the run runs as": a link of that account's
// own is followed to a file or folder of root's, though the link is not
// root's and what it leads to is not the account's. A run as root would
// follow it by the rule's first branch, root's own link.
TEST_F(Unprivileged, TheAccountsOwnLinkToWhatIsRootsIsFollowed) {
  struct stat root_folder;
  ASSERT_EQ(::stat("/", &root_folder), 0);
  struct Case {
    const char* what;
    bool needs_root;  // only root can make the file of root's it leads to
    // Plants the link; gives the configuration file the run reads.
    std::function<std::string(Unprivileged&)> plant;
  };
  const Case cases[] = {
      {"the configuration, a link to a file of root's", true,
       [](Unprivileged& t) {
         const std::string link = *t.dir_ / "mine.cfg";
         link_of_the_account(t.box_->config, link);
         return link;
       }},
      {"a history file, a link to a file of root's", true,
       [](Unprivileged& t) {
         const std::string roots = *t.dir_ / "roots.his";
         std::filesystem::rename(t.box_->outbound_his, roots);
         link_of_the_account(roots, t.box_->outbound_his);
         return t.box_->config;
       }},
      {"a folder on the way to the configuration, a link to the root folder", false,
       [](Unprivileged& t) {
         const std::string link = t.screens_ + "/top";
         link_of_the_account("/", link);
         return link + std::filesystem::canonical(t.box_->config).string();
       }},
  };
  int ran = 0;
  for (const Case& c : cases) {
    if (c.needs_root && ::geteuid() != 0) continue;
    if (!c.needs_root && root_folder.st_uid != 0) continue;  // "/" is not root's here
    ASSERT_NO_FATAL_FAILURE(fresh()) << c.what;
    std::string config;
    ASSERT_NO_FATAL_FAILURE(config = c.plant(*this)) << c.what;
    ProcessResult r = run(config);
    EXPECT_EQ(r.status, 0) << c.what << "\n" << r.out << r.err;
    EXPECT_EQ(r.err, "") << c.what;
    ++ran;
    if (!testing::exists(screen_)) {
      ADD_FAILURE() << c.what << ": no screen written";
      continue;
    }
    EXPECT_EQ(read_file(screen_).substr(0, 4), "\x1b[2J") << c.what;
    EXPECT_EQ(owner_of(screen_), unprivileged_account()) << c.what;
  }
  if (ran == 0)
    GTEST_SKIP() << "not root, and the root folder is not root's: nothing of root's to link to";
  if (::geteuid() != 0)
    std::cout << "[   NOTE   ] as uid " << ::geteuid()
              << ", only the link to the root folder: links to files of root's need root\n";
}

// The link rule's "the system's administrator": root's link is followed to
// a file of a third account's, though neither the link nor the file is the
// run's account's, and the link's owner is not the file's.
TEST_F(Unprivileged, RootsLinkToAThirdAccountsFileIsFollowed) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs root: only root can make a link of root's to another account's file";
  const std::string theirs = *dir_ / "theirs.his";
  std::filesystem::rename(box_->outbound_his, theirs);
  ASSERT_EQ(::chown(theirs.c_str(), 2000, 2000), 0);
  ASSERT_EQ(::symlink(theirs.c_str(), box_->outbound_his.c_str()), 0);
  ASSERT_EQ(owner_of(box_->outbound_his), 0u);
  ProcessResult r = run(box_->config);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  ASSERT_TRUE(testing::exists(screen_)) << "no screen written";
  EXPECT_EQ(read_file(screen_).substr(0, 4), "\x1b[2J");
}

// A screen of another owner, in a group the account belongs to, may be
// replaced by that account where the group may write; the account cannot
// give the new screen away, but it keeps the screen's group (the change of
// the group alone, when the change of owner is refused) and its mode.
TEST_F(Unprivileged, AScreenOfAnotherOwnerKeepsItsGroup) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs root: only root can give a screen to another owner and group";
  constexpr uid_t kOwner = 12345;  // the sysop's account, say
  constexpr gid_t kGroup = 23456;  // the mailbox's group, nobody among its members
  ASSERT_EQ(::chown(screens_.c_str(), kOwner, kGroup), 0);
  ASSERT_EQ(::chmod(screens_.c_str(), 0775), 0);
  write_file(screen_, "alt");
  ASSERT_EQ(::chown(screen_.c_str(), kOwner, kGroup), 0);
  ASSERT_EQ(::chmod(screen_.c_str(), 0664), 0);
  const auto old_identity = testing::file_identity(screen_);

  ProcessOptions in_the_group;
  in_the_group.unprivileged_groups = {kGroup};
  ProcessResult r = run(box_->config, in_the_group);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(read_file(screen_).substr(0, 4), "\x1b[2J");
  EXPECT_NE(testing::file_identity(screen_), old_identity) << "a screen arrives by rename";
  struct stat st;
  ASSERT_EQ(::stat(screen_.c_str(), &st), 0);
  EXPECT_EQ(st.st_gid, kGroup) << "the screen's group is kept";
  EXPECT_EQ(st.st_uid, 65534u) << "only root may give a file away";
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  EXPECT_EQ(testing::temporaries_in(screens_, "out.ans"), std::vector<std::string>{});
}

}  // namespace
}  // namespace brivalto
