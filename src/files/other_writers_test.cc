// Who besides the owner may change a file, from the mode and the access ACL:
// the one answer the trust check and the second-name rule build on.
#include "files/other_writers.h"

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "fake_file_system.h"
#include "gtest/gtest.h"

namespace brivalto::files {
namespace {

using platform::AclEntry;
using platform::Failure;
using platform::Writer;
using testing::FakeFileSystem;
using Tag = AclEntry::Tag;
using Kind = Writer::Kind;

constexpr std::uint32_t kRun = 1000;
constexpr std::uint32_t kPrivate = 1000;  // the run's account's own group
constexpr std::uint32_t kShared = 50;

// The ACL `setfacl` leaves after adding `named` to a file whose owning
// group has `group` and whose mask is `mask`, in the kernel's order: by
// tag, then by number.
std::string acl(std::vector<AclEntry> named, std::uint16_t group = 4, std::uint16_t mask = 6) {
  std::vector<AclEntry> entries = {{Tag::kOwner, 6, 0}};
  entries.insert(entries.end(), named.begin(), named.end());
  entries.push_back({Tag::kOwningGroup, group, 0});
  entries.push_back({Tag::kMask, mask, 0});
  entries.push_back({Tag::kOthers, 4, 0});
  std::sort(entries.begin(), entries.end(), [](const AclEntry& a, const AclEntry& b) {
    return a.tag != b.tag ? a.tag < b.tag : a.id < b.id;
  });
  return testing::encode_acl(entries);
}

}  // namespace
}  // namespace brivalto::files

namespace brivalto::platform {
// Readable in a failed expectation.
void PrintTo(const Writer& writer, std::ostream* out) {
  *out << "{kind " << static_cast<int>(writer.kind) << ", " << writer.id << ", \"" << writer.name
       << "\"}";
}
}  // namespace brivalto::platform

namespace brivalto::files {
namespace {

TEST(OtherWriters, FromTheModeAndEveryAclEntry) {
  struct Case {
    const char* what;
    std::uint32_t mode;
    std::uint32_t group;
    std::string acl;
    std::vector<Writer> writers;
  };
  const Writer shared{Kind::kGroup, kShared, "group 50"};
  const Writer anyone{Kind::kOthers, 0, ""};
  const std::vector<Case> cases = {
      {"only the owner may write", 0644, kShared, "", {}},
      {"its shared group may write", 0664, kShared, "", {shared}},
      {"its private group may write", 0664, kPrivate, "", {}},
      {"everyone may write", 0646, kShared, "", {anyone}},
      {"its group and everyone", 0666, kShared, "", {shared, anyone}},
      {"its private group and everyone", 0666, kPrivate, "", {anyone}},
      {"an account of its ACL",
       0664,
       kPrivate,
       acl({{Tag::kUser, 6, 2000}}),
       {{Kind::kAclUser, 2000, "2000"}}},
      {"root and the run's account in its ACL",
       0664,
       kPrivate,
       acl({{Tag::kUser, 6, 0}, {Tag::kUser, 7, kRun}}),
       {}},
      {"a group of its ACL",
       0664,
       kPrivate,
       acl({{Tag::kGroup, 6, 60}}),
       {{Kind::kAclGroup, 60, "group 60"}}},
      {"the private group named in its ACL", 0664, kPrivate, acl({{Tag::kGroup, 6, kPrivate}}), {}},
      {"an account of its ACL that may only read",
       0664,
       kPrivate,
       acl({{Tag::kUser, 4, 2000}}),
       {}},
      // The owning group's entry reads "r--" while the mode's group bits,
      // the mask, show write: only the named entry writes.
      {"a shared owning group that may only read, under a mask with write",
       0664,
       kShared,
       acl({{Tag::kUser, 6, 2000}}),
       {{Kind::kAclUser, 2000, "2000"}}},
      {"a shared owning group that may write, by its ACL entry",
       0664,
       kShared,
       acl({{Tag::kUser, 6, 2000}}, 6),
       {{Kind::kAclUser, 2000, "2000"}, shared}},
      {"everything at once",
       0666,
       kShared,
       acl({{Tag::kUser, 6, 2000}, {Tag::kGroup, 7, 60}}, 6),
       {{Kind::kAclUser, 2000, "2000"}, shared, {Kind::kAclGroup, 60, "group 60"}, anyone}},
      // An ACL without a mask says no more than the mode.
      {"an ACL of the base entries alone",
       0664,
       kShared,
       testing::encode_acl({{Tag::kOwner, 6, 0}, {Tag::kOwningGroup, 6, 0}, {Tag::kOthers, 4, 0}}),
       {shared}},
      {"an ACL that is no ACL",
       0664,
       kShared,
       std::string("\x01\x00\x00\x00", 4),
       {{Kind::kAclUnreadable, kShared, "group 50"}}},
  };
  for (const Case& c : cases) {
    for (const bool folder : {false, true}) {
      FakeFileSystem fs;
      fs.set_process_owner(kRun);
      fs.set_private_group(kPrivate);
      fs.add_directory("/d");
      const std::string path = folder ? "/d/sub" : "/d/file";
      if (folder)
        fs.add_directory(path);
      else
        fs.add_file(path, "x", 0644);
      fs.set_mode(path, c.mode);
      fs.set_group(path, c.group);
      if (!c.acl.empty()) fs.set_acl(path, c.acl);
      std::unique_ptr<platform::Folder> root, d, sub;
      ASSERT_FALSE(fs.open_root("/", root).failed());
      ASSERT_FALSE(root->open_folder("d", d).failed());
      platform::FileStatus status;
      ASSERT_FALSE(d->status(folder ? "sub" : "file", status).failed());
      EXPECT_EQ(other_writers(fs, *d, folder ? "sub" : "file", status), c.writers)
          << c.what << (folder ? ", a folder" : ", a file");
      if (!folder) continue;
      // A folder asked of itself answers alike.
      ASSERT_FALSE(d->open_folder("sub", sub).failed());
      EXPECT_EQ(other_writers(fs, *sub, "", status), c.writers) << c.what << ", asked of itself";
    }
  }
}

TEST(OtherWriters, TheAclIsReadOnlyWhereTheModeLetsTheGroupWrite) {
  FakeFileSystem fs;
  fs.set_process_owner(kRun);
  fs.add_directory("/d");
  fs.add_file("/d/file", "x", 0644);
  std::unique_ptr<platform::Folder> root, d;
  ASSERT_FALSE(fs.open_root("/", root).failed());
  ASSERT_FALSE(root->open_folder("d", d).failed());
  // Unreadable, but never asked: without the group bits' write, the mask
  // lets no entry write.
  fs.set_acl_failure("/d/file", Failure::kAccessDenied);
  platform::FileStatus status;
  ASSERT_FALSE(d->status("file", status).failed());
  EXPECT_TRUE(other_writers(fs, *d, "file", status).empty());
  // With them, an ACL that cannot be read counts against the file.
  fs.set_mode("/d/file", 0664);
  fs.set_group("/d/file", kShared);
  ASSERT_FALSE(d->status("file", status).failed());
  EXPECT_EQ(other_writers(fs, *d, "file", status),
            (std::vector<Writer>{{Kind::kAclUnreadable, kShared, "group 50"}}));
}

}  // namespace
}  // namespace brivalto::files
