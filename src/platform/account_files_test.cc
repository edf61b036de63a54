// The account files as the trust check reads them, and which group is an
// account's private one.
#include "platform/account_files.h"

#include <string>

#include "gtest/gtest.h"

namespace brivalto::platform {
namespace {

using State = AccountFile::State;

// Takes its text by value: a row that passes kAccounts hands over a copy, and the shared list
// stays whole for the next.
AccountFile read(std::string text) { return {State::kRead, std::move(text)}; }
AccountFile not_opened() { return {State::kNotOpened, {}}; }
// The rows give a broken file a text that would pass if it had been read whole, so that the state
// alone must bring the refusal.
AccountFile broken(std::string text = {}) { return {State::kBroken, std::move(text)}; }

TEST(AccountFiles, LinesAreSplitAtColons) {
  const AccountLines lines = account_lines("root:x:0:0::/root:/bin/sh\nbbs:x:1000:\n\nlast:x");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], (std::vector<std::string>{"root", "x", "0", "0", "", "/root", "/bin/sh"}));
  EXPECT_EQ(lines[1], (std::vector<std::string>{"bbs", "x", "1000", ""}));
  EXPECT_EQ(lines[2], (std::vector<std::string>{""}));
  EXPECT_EQ(lines[3], (std::vector<std::string>{"last", "x"}));
  ASSERT_NE(line_with(lines, 2, 1000), nullptr);
  EXPECT_EQ((*line_with(lines, 2, 1000))[0], "bbs");
  // No line holds 1001, so the search reaches the blank line and "last:x", which end before field
  // 2.
  EXPECT_EQ(line_with(lines, 2, 1001), nullptr);
  // A final line feed ends the last line; it starts none.
  EXPECT_EQ(account_lines("bbs:x:1000:\n").size(), 1u);
}

// A number field as the C library's strtoul reads it, cast to 32 bits.
TEST(AccountFiles, NumbersAreReadAsTheCLibraryReadsThem) {
  struct Case {
    const char* field;
    // Fields without digits are tried against 0, the value strtoul gives for them: "" must not
    // hold 0, while "0" does.
    std::uint32_t number;
    bool holds;
  };
  // Reading stops at the first character that is no digit, so "1000x" holds 1000. A sign is
  // applied before the cut to 32 bits: -4294966296 plus 2^32 is 1000. Past 64 bits the value stays
  // at the largest instead of wrapping: 2^64 gives 4294967295, not 0, which is why that field is
  // tried against both.
  const Case cases[] = {
      {"1000", 1000, true},
      {"1001", 1000, false},
      {"100", 1000, false},
      {"10000", 1000, false},
      {"01000", 1000, true},
      {" 1000", 1000, true},
      {"\t1000", 1000, true},
      {"\v\f\r1000", 1000, true},
      {"+1000", 1000, true},
      {"1000 ", 1000, true},
      {"1000x", 1000, true},
      {"", 0, false},
      {" ", 0, false},
      {"+", 0, false},
      {"x", 0, false},
      {"0", 0, true},
      {"4294967295", 4294967295u, true},
      {"4294968296", 1000, true},  // 2^32 + 1000
      {"-1", 4294967295u, true},
      {"-4294966296", 1000, true},
      {"99999999999999999999999", 4294967295u, true},  // past 2^64: the largest
      {"-99999999999999999999999", 4294967295u, true},
      {"18446744073709551615", 4294967295u, true},
      {"18446744073709551616", 4294967295u, true},
      {"18446744073709551616", 0, false},
      {"18446744073709551610", 4294967290u, true},  // 2^64 - 6, the last digit just fits
  };
  // The quotes in the message show where a blank or empty field begins and ends.
  for (const Case& c : cases)
    EXPECT_EQ(holds_number(c.field, c.number), c.holds) << "'" << c.field << "' " << c.number;
}

// The third field is the account's number, the fourth its primary group. Only bbs has group 1000,
// so a row about it starts from a list that allows a private group; guest and lodger share 1004,
// so neither can have it as its own.
const std::string kAccounts =
    "root:x:0:0::/root:/bin/sh\n"
    "bbs:x:1000:1000::/home/bbs:/bin/sh\n"
    "door:x:1001:1002::/home/door:/bin/sh\n"
    "guest:x:1003:1004::/home/guest:/bin/sh\n"
    "lodger:x:1005:1004::/home/lodger:/bin/sh\n";

TEST(AccountFiles, APrivateGroupIsNamedAfterItsAccountAndHasNoOtherMember) {
  const std::string& accounts = kAccounts;
  // Another account's records far past the first MiB.
  std::string long_list = accounts;
  // The filler's account and group are both 2000, which no row asks about, so only a record put
  // after it can change the answer.
  while (long_list.size() < (3u << 20))
    long_list += "filler:x:2000:2000::/nonexistent:/bin/false\n";
  // Rows are filled in by position, so what most of them leave at its default stands last. A row
  // that needs another account number must also write out the account list and the shadow list
  // before it.
  struct Case {
    const char* what;
    AccountFile groups;
    bool is_private;
    AccountFile accounts = read(kAccounts);
    // A row's `{}` in this place means the same as the default, as an AccountFile starts out as
    // kNotOpened.
    AccountFile shadow = not_opened();
    // Both stand for bbs. A row may give the account alone: the one with 4242 still asks about
    // group 1000.
    std::uint32_t account = 1000, group = 1000;
  };
  // Some rows keep one rule apart from the others. Group 1006 is no account's primary group, so
  // only the lack of a group line can refuse it. The nameless group is asked about with an unknown
  // account, whose missing name must not count as equal to "". Accounts are told apart by number,
  // not name: bbs with 1009 is another account, toor with 1000 the same one. Shadow lines carry no
  // number and are found by the group's name, so fido's members do not matter to bbs.
  const Case cases[] = {
      {"the account's own group", read("bbs:x:1000:\n"), true},
      {"the account listed as its only member", read("bbs:x:1000:bbs\n"), true},
      {"another member listed", read("bbs:x:1000:door\n"), false},
      {"the account and another member", read("bbs:x:1000:bbs,door\n"), false},
      {"a group of another name", read("fido:x:1000:\n"), false},
      {"another account's primary group",
       read("guest:x:1004:\n"),
       false,
       read(accounts),
       {},
       1003,
       1004},
      {"a group not in the file", read("bbs:x:1000:\n"), false, read(accounts), {}, 1000, 1002},
      {"an account not in the file", read("bbs:x:1000:\n"), false, read(accounts), {}, 4242},
      {"an account not in the file, a group without a name",
       read(":x:1006:\n"),
       false,
       read(accounts),
       {},
       4242,
       1006},
      {"a number of no group and no account's",
       read("bbs:x:1000:\n"),
       false,
       read(accounts),
       {},
       1000,
       1006},
      {"a group line without its member field", read("door:x:1002:door\nbbs:x:1000\n"), true},
      {"among other groups", read("root:x:0:\nbbs:x:1000:\ndoor:x:1002:bbs\n"), true},
      // Every line with the number counts.
      {"a second line, another name", read("bbs:x:1000:\nfido:x:1000:\n"), false},
      {"a second line first, another name", read("fido:x:1000:\nbbs:x:1000:\n"), false},
      {"a second line, another member", read("bbs:x:1000:\nbbs:x:1000:door\n"), false},
      {"a second line, the same", read("bbs:x:1000:\nbbs:x:1000:bbs\n"), true},
      {"a second line, its number written otherwise", read("bbs:x:1000:\nfido:x:01000:\n"), false},
      {"members with blanks", read("bbs:x:1000: bbs ,,\n"), true},
      {"another member after a blank", read("bbs:x:1000:bbs, door\n"), false},
      {"a one-letter member after the account", read("bbs:x:1000:bbs,d\n"), false},
      {"lines ending in CR LF", read("bbs:x:1000:\r\nroot:x:0:\r\n"), true},
      {"a comment of the number", read("bbs:x:1000:\n#fido:x:1000:door\n"), true},
      {"a group password to join with", read("bbs:$6$salt$hash:1000:\n"), false},
      {"a locked group password", read("bbs:!:1000:\n"), true},
      {"no group password", read("bbs::1000:\n"), true},
      {"the group password shadowed", read("bbs:*:1000:\n"), true},
      // Every account's primary group counts, however long the list.
      {"another account's primary group past the first MiB", read("bbs:x:1000:\n"), false,
       read(long_list + "evil:x:1009:1000::/:/bin/sh\n")},
      {"the account itself past the first MiB", read("bbs:x:1000:\n"), true,
       read(long_list + "bbs:x:1000:1000::/home/bbs:/bin/sh\n")},
      {"another account of the same name", read("bbs:x:1000:\n"), false,
       read(accounts + "bbs:x:1009:1000::/:/bin/sh\n")},
      {"a second name of the account itself", read("bbs:x:1000:\n"), true,
       read(accounts + "toor:x:1000:1000::/:/bin/sh\n")},
      {"another account's group number written otherwise", read("bbs:x:1000:\n"), false,
       read(accounts + "evil:x:1009: +01000::/:/bin/sh\n")},
      {"another account's group number past 2^32", read("bbs:x:1000:\n"), false,
       read(accounts + "evil:x:1009:4294968296::/:/bin/sh\n")},
      {"a comment naming another account", read("bbs:x:1000:\n"), true,
       read(accounts + "  # evil:x:1009:1000::/:/bin/sh\n")},
      // What cannot be read whole gives no private group.
      {"the account list not opened", read("bbs:x:1000:\n"), false, not_opened()},
      {"the account list broken", read("bbs:x:1000:\n"), false, broken(accounts)},
      {"the group list not opened", not_opened(), false},
      {"the group list broken", broken("bbs:x:1000:\n"), false},
      // The shadow list, where the run could read it.
      {"a shadow line without members", read("bbs:x:1000:\n"), true, read(accounts),
       read("root:*::\nbbs:!::\n")},
      {"a shadow member", read("bbs:x:1000:\n"), false, read(accounts), read("bbs:!::door\n")},
      {"a shadow member beside the account", read("bbs:x:1000:\n"), false, read(accounts),
       read("bbs:!::bbs,door\n")},
      {"the account as shadow member", read("bbs:x:1000:\n"), true, read(accounts),
       read("bbs:!::bbs\n")},
      {"a shadow administrator", read("bbs:x:1000:\n"), false, read(accounts),
       read("bbs:!:door:\n")},
      {"a shadow password to join with", read("bbs:x:1000:\n"), false, read(accounts),
       read("bbs:$6$salt$hash::\n")},
      {"a second shadow line with a member", read("bbs:x:1000:\n"), false, read(accounts),
       read("bbs:!::\nbbs:!::door\n")},
      {"another group's shadow members", read("bbs:x:1000:\n"), true, read(accounts),
       read("fido:!:door:door,guest\n")},
      {"a shadow member, the shadow list not opened", read("bbs:x:1000:\n"), true, read(accounts),
       not_opened()},
      {"the shadow list broken", read("bbs:x:1000:\n"), false, read(accounts), broken("bbs:!::\n")},
      {"root's group", read("root:x:0:\nbbs:x:1000:\n"), true, read(accounts), read("root:*::\n"),
       0, 0},
      {"root's group, a second line", read("root:x:0:\nwheel:x:0:\n"), false, read(accounts),
       read("root:*::\n"), 0, 0},
      {"root's group, a shadow member", read("root:x:0:\n"), false, read(accounts),
       read("root:*::bbs\n"), 0, 0},
  };
  // Rows are taken by reference, as two of them hold account lists of over 3 MiB; a failed row is
  // named by `what`, and the rest still run.
  for (const Case& c : cases)
    EXPECT_EQ(is_private_group_in(c.accounts, c.groups, c.shadow, c.account, c.group), c.is_private)
        << c.what;
}

}  // namespace
}  // namespace brivalto::platform
