// The link rule alone, with owners spelled as POSIX and Windows report
// them; locate_test.cc has it on whole walks.
#include "files/link_rule.h"

#include <string>
#include <vector>

#include "fake_file_system.h"
#include "gtest/gtest.h"

namespace brivalto::files {
namespace {

// Each row goes straight to link_may_lead() as strings, with no file system behind it, so a
// failure here lies in the rule and not in how owners are read.
TEST(LinkRule, FollowedOnlyForTheAdministratorTheRunsAccountOrTheTargetsOwner) {
  const std::vector<std::string> root = {"0"};
  const std::vector<std::string> windows = {"S-1-5-18", "S-1-5-32-544"};
  // The two accounts differ only in their last digit, so a row passes only if whole SIDs are
  // compared, not a shared prefix.
  const std::string own = "S-1-5-21-1-2-3-1000";
  const std::string other = "S-1-5-21-1-2-3-1001";
  struct Case {
    const char* what;
    std::vector<std::string> administrators;
    // What the callback returns; "" stands for an account that could not be read.
    std::string run;
    std::string link;
    std::string target;
    bool followed;
  };
  // The refused rows matter most. A link of 2000 to a file of 0 or of 1000 is refused although
  // root or the run owns the target: only the link's owner can vouch for it. In the rows with an
  // unread link owner, "" equals the target's owner or the run's account, and that match must not
  // count.
  const Case cases[] = {
      {"root's", root, "1000", "0", "2000", true},
      {"the run's own", root, "1000", "1000", "0", true},
      {"its target's owner's", root, "1000", "2000", "2000", true},
      {"another's to root's", root, "1000", "2000", "0", false},
      {"another's to the run's", root, "1000", "2000", "1000", false},
      {"root's, the run being root", root, "0", "0", "2000", true},
      {"another's, the run being root", root, "0", "2000", "0", false},
      {"SYSTEM's", windows, own, "S-1-5-18", other, true},
      {"the Administrators'", windows, own, "S-1-5-32-544", other, true},
      {"the run's account's", windows, own, own, other, true},
      {"its target's owner's SID", windows, own, other, other, true},
      {"another SID's to the run's", windows, own, other, own, false},
      {"another SID's to SYSTEM's", windows, own, other, "S-1-5-18", false},
      {"the Users'", windows, own, "S-1-5-32-545", other, false},
      {"an owner not read", windows, own, "", "", false},
      {"an owner not read to the run's", windows, own, "", own, false},
      {"an owner not read, nor the run's", windows, "", "", other, false},
      {"another's to a target's owner not read", windows, own, other, "", false},
      {"another's, the run's account not read", windows, "", other, own, false},
  };
  for (const Case& c : cases) {
    const LinkOwners owners{c.link, c.target, c.administrators};
    EXPECT_EQ(link_may_lead(owners, [&c] { return c.run; }), c.followed) << c.what;
  }
}

// Asking for the run's account may be a system call: it is not made where
// the link's owner alone decides.
TEST(LinkRule, AsksForTheRunsAccountOnlyWhenTheOwnerLeavesItOpen) {
  struct Case {
    std::string link;
    bool asked;
  };
  // Root's link is settled by the list, and an unknown owner is refused without asking. The link
  // of 2000 matches its target's owner, yet the account is still asked for, because that
  // comparison comes after the one with the run's account.
  const Case cases[] = {{"0", false}, {"", false}, {"1000", true}, {"2000", true}};
  for (const Case& c : cases) {
    int asked = 0;
    const LinkOwners owners{c.link, "2000", {"0"}};
    const bool followed = link_may_lead(owners, [&asked] {
      ++asked;
      return std::string("1000");
    });
    // The exact count also catches an account asked for twice. Whether the link was followed is
    // only printed, not checked.
    EXPECT_EQ(asked, c.asked ? 1 : 0) << "link of " << c.link << ", followed: " << followed;
  }
}

// The file system's facts reach the rule: the fake's numbered owners.
TEST(LinkRule, JudgesTheOwnersTheFileSystemReports) {
  testing::FakeFileSystem fs;
  fs.set_process_owner(1000);
  platform::FileStatus link, target;
  link.kind = platform::FileKind::kLink;
  struct Case {
    std::uint32_t link;
    std::uint32_t target;
    bool followed;
  };
  // The followed rows each pass by a different way: 0 as root, 1000 as the process owner set
  // above, 2000 as the target's owner. The refused ones have a link owner that is none of these.
  const Case cases[] = {
      {0, 2000, true},  {1000, 2000, true},  {2000, 2000, true},
      {2000, 0, false}, {2000, 1000, false},
  };
  // The two statuses are reused, so between rows nothing but the owners changes.
  for (const Case& c : cases) {
    link.owner = c.link;
    target.owner = c.target;
    EXPECT_EQ(may_follow(fs, link, target), c.followed) << c.link << " -> " << c.target;
  }
}

}  // namespace
}  // namespace brivalto::files
