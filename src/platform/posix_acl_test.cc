// The access ACL as the kernel stores it: what is read from its bytes, and
// which entries let write under the mask.
#include "platform/posix_acl.h"

#include <string>
#include <vector>

#include "fake_file_system.h"
#include "gtest/gtest.h"

namespace brivalto::platform {
namespace {

using Tag = AclEntry::Tag;

// Checks the byte layout first and the decoder second, so that an encoder and a decoder sharing
// the same mistake would not pass together.
TEST(PosixAcl, DecodesTheSystemsBytes) {
  // getfacl of a file after `setfacl -m u:1002:rw,g:60:rwx`, as stored.
  const std::vector<AclEntry> extended = {{Tag::kOwner, 6, 0},       {Tag::kUser, 6, 1002},
                                          {Tag::kOwningGroup, 4, 0}, {Tag::kGroup, 7, 60},
                                          {Tag::kMask, 7, 0},        {Tag::kOthers, 4, 0}};
  std::string bytes = testing::encode_acl(extended);
  ASSERT_EQ(bytes.size(), 4u + 6 * 8);
  // Little-endian on every host: the header is 02 00 00 00, the named
  // account's number 1002 is EA 03 00 00.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x02\x00\x00\x00", 4));
  // The named account's entry starts at 12: 4 bytes of header and 8 of the owner's entry. The
  // length is passed because the literal holds zero bytes, at the first of which the string would
  // otherwise end.
  EXPECT_EQ(bytes.substr(12, 8), std::string("\x02\x00\x06\x00\xEA\x03\x00\x00", 8));
  std::vector<AclEntry> entries;
  ASSERT_TRUE(decode_posix_acl(bytes, entries));
  // Compares tag, permissions and id of each entry, and their order.
  EXPECT_EQ(entries, extended);

  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::string good = testing::encode_acl({{Tag::kOwner, 6, 0}});
  // Most cases alter one part of a valid 12-byte ACL. Without its last byte, 7 bytes follow the
  // header, which is no multiple of 8. The header 02 00 00 01 reads as 0x01000002, so a decoder
  // looking at the low bytes alone would accept it.
  const std::vector<Case> refused = {
      {"nothing", ""},
      {"a header cut short", std::string("\x02\x00\x00", 3)},
      {"version 1", std::string("\x01\x00\x00\x00", 4) + good.substr(4)},
      {"a big-endian header", std::string("\x00\x00\x00\x02", 4) + good.substr(4)},
      {"a version 2 in its low bytes alone", std::string("\x02\x00\x00\x01", 4) + good.substr(4)},
      {"an entry cut short", good.substr(0, good.size() - 1)},
      {"a tag of no kind", testing::encode_acl({{static_cast<Tag>(0x40), 6, 0}})},
  };
  for (const Case& c : refused) {
    // Filled before each call, so that an empty list afterwards proves that the decoder cleared
    // it.
    entries = {{Tag::kUser, 7, 5}};
    EXPECT_FALSE(decode_posix_acl(c.bytes, entries)) << c.what;
    EXPECT_TRUE(entries.empty()) << c.what;
  }
  // A header alone is an ACL of no entries.
  EXPECT_TRUE(decode_posix_acl(good.substr(0, 4), entries));
  EXPECT_TRUE(entries.empty());
}

TEST(PosixAcl, TheMaskBoundsNamedEntriesAndTheOwningGroup) {
  struct Case {
    const char* what;
    AclEntry entry;
    std::uint16_t mask;  // 0xFF: no mask
    bool may_write;
  };
  // Write is the bit 2: a mask of 6 has it, 5 and 4 do not. The mask only takes away, so
  // permissions of 5 stay without write even under a mask of 7.
  const std::vector<Case> cases = {
      {"a named account with write under a mask with write", {Tag::kUser, 6, 7}, 6, true},
      {"a named account with write under a mask without", {Tag::kUser, 6, 7}, 5, false},
      {"a named account without write", {Tag::kUser, 5, 7}, 7, false},
      {"a named group under a mask without write", {Tag::kGroup, 7, 8}, 4, false},
      {"a named group under a mask with write", {Tag::kGroup, 2, 8}, 2, true},
      {"the owning group under a mask without write", {Tag::kOwningGroup, 6, 0}, 4, false},
      {"the owning group without a mask", {Tag::kOwningGroup, 6, 0}, 0xFF, true},
      {"the owner, whom no mask bounds", {Tag::kOwner, 6, 0}, 0, true},
      {"the others, whom no mask bounds", {Tag::kOthers, 2, 0}, 0, true},
      {"the others without write", {Tag::kOthers, 5, 0}, 7, false},
  };
  for (const Case& c : cases) {
    std::vector<AclEntry> entries = {c.entry};
    // The mask comes after the entry, so the search has to pass over the entry to find it. A mask
    // of 0 is a real one and is added.
    if (c.mask != 0xFF) entries.push_back({Tag::kMask, c.mask, 0});
    EXPECT_EQ(acl_entry_may_write(c.entry, entries), c.may_write) << c.what;
  }
}

}  // namespace
}  // namespace brivalto::platform
