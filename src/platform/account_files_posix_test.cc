// The account files as the trust check reads them, and which group is an
// account's private one.
#include "platform/account_files_posix.h"

#include "gtest/gtest.h"

namespace brivalto::platform {
namespace {

TEST(AccountFiles, LinesAreSplitAtColons) {
  const AccountLines lines = account_lines("root:x:0:0::/root:/bin/sh\nbbs:x:1000:\n\nlast:x");
  // The blank third line counts as a line, and so does the last one, which has no line feed.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], (std::vector<std::string>{"root", "x", "0", "0", "", "/root", "/bin/sh"}));
  EXPECT_EQ(lines[1], (std::vector<std::string>{"bbs", "x", "1000", ""}));
  EXPECT_EQ(lines[2], (std::vector<std::string>{""}));
  EXPECT_EQ(lines[3], (std::vector<std::string>{"last", "x"}));
  ASSERT_NE(line_with(lines, 2, 1000), nullptr);
  EXPECT_EQ((*line_with(lines, 2, 1000))[0], "bbs");
  // This search goes through the third and fourth lines too, which have no field 2 and must be
  // passed over.
  EXPECT_EQ(line_with(lines, 2, 1001), nullptr);
}

TEST(AccountFiles, APrivateGroupIsNamedAfterItsAccountAndHasNoOtherMember) {
  // Door's primary group is 1002; guest and lodger share 1004, so guest's group is refused
  // although its name fits and it lists no member.
  const AccountLines accounts = account_lines(
      "root:x:0:0::/root:/bin/sh\n"
      "bbs:x:1000:1000::/home/bbs:/bin/sh\n"
      "door:x:1001:1002::/home/door:/bin/sh\n"
      "guest:x:1003:1004::/home/guest:/bin/sh\n"
      "lodger:x:1005:1004::/home/lodger:/bin/sh\n");
  struct Case {
    const char* what;
    const char* groups;
    std::uint32_t account, group;
    bool is_private;
  };
  // Account and group are given by number, and the names found must then agree: fido holds 1000
  // but is not called bbs. In "bbs,door" the member field as a whole differs from "bbs", so the
  // account's own place in it does not help.
  const Case cases[] = {
      {"the account's own group", "bbs:x:1000:\n", 1000, 1000, true},
      {"the account listed as its only member", "bbs:x:1000:bbs\n", 1000, 1000, true},
      {"another member listed", "bbs:x:1000:door\n", 1000, 1000, false},
      {"the account and another member", "bbs:x:1000:bbs,door\n", 1000, 1000, false},
      {"a group of another name", "fido:x:1000:\n", 1000, 1000, false},
      {"another account's primary group", "guest:x:1004:\n", 1003, 1004, false},
      {"a group not in the file", "bbs:x:1000:\n", 1000, 1002, false},
      {"an account not in the file", "bbs:x:1000:\n", 4242, 1000, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(is_private_group_in(accounts, account_lines(c.groups), c.account, c.group),
              c.is_private)
        << c.what;
}

}  // namespace
}  // namespace brivalto::platform
