// Which configurations a run obeys: what no account but root and the run's
// own can change, judged on every folder the walk looked a name up in.
#include "files/trust.h"

#include <functional>
#include <string>
#include <vector>

#include "fake_file_system.h"
#include "files/readable_file.h"
#include "gtest/gtest.h"

namespace brivalto::files {
namespace {

using platform::AclEntry;
using platform::Failure;
using platform::FileKind;
using testing::FakeFileSystem;

constexpr std::uint32_t kRun = 1000;    // the run's account
constexpr std::uint32_t kOther = 2000;  // anyone else

// An ACL with `named` beside entries that give the owning group read alone.
std::string acl_with(AclEntry named) {
  std::vector<AclEntry> entries = {{AclEntry::Tag::kOwner, 6, 0}};
  if (named.tag == AclEntry::Tag::kUser) entries.push_back(named);
  entries.push_back({AclEntry::Tag::kOwningGroup, 4, 0});
  if (named.tag == AclEntry::Tag::kGroup) entries.push_back(named);
  entries.push_back({AclEntry::Tag::kMask, 7, 0});
  entries.push_back({AclEntry::Tag::kOthers, 4, 0});
  return testing::encode_acl(entries);
}

TEST(Trust, OnlyWhatRootAndTheRunsAccountCanChangeIsObeyed) {
  struct Case {
    const char* what;
    std::function<void(FakeFileSystem&)> change;
    std::string path;
    Failure why;
    std::string part;  // what another account can change
    std::string who;
  };
  const std::vector<Case> cases = {
      {"the run's own", [](FakeFileSystem&) {}, "/cfg/brivalto.cfg", Failure::kNone, "", ""},
      {"root's file in root's folder",
       [](FakeFileSystem& fs) {
         fs.set_owner("/cfg", 0);
         fs.set_owner("/cfg/brivalto.cfg", 0);
       },
       "/cfg/brivalto.cfg", Failure::kNone, "", ""},
      {"a file of another account's",
       [](FakeFileSystem& fs) { fs.set_owner("/cfg/brivalto.cfg", kOther); }, "/cfg/brivalto.cfg",
       Failure::kUntrustedOwner, "/cfg/brivalto.cfg", "2000"},
      {"a folder of another account's", [](FakeFileSystem& fs) { fs.set_owner("/cfg", kOther); },
       "/cfg/brivalto.cfg", Failure::kUntrustedOwner, "/cfg", "2000"},
      {"a folder above it of another account's",
       [](FakeFileSystem& fs) { fs.set_owner("/", kOther); }, "/cfg/brivalto.cfg",
       Failure::kUntrustedOwner, "", "2000"},
      {"a file its group may write",
       [](FakeFileSystem& fs) {
         fs.set_mode("/cfg/brivalto.cfg", 0664);
         fs.set_group("/cfg/brivalto.cfg", 50);
       },
       "/cfg/brivalto.cfg", Failure::kUntrustedGroup, "/cfg/brivalto.cfg", "group 50"},
      {"a file its private group may write",
       [](FakeFileSystem& fs) {
         fs.set_mode("/cfg/brivalto.cfg", 0664);
         fs.set_group("/cfg/brivalto.cfg", 50);
         fs.set_private_group(50);
       },
       "/cfg/brivalto.cfg", Failure::kNone, "", ""},
      {"a file everyone may write",
       [](FakeFileSystem& fs) { fs.set_mode("/cfg/brivalto.cfg", 0646); }, "/cfg/brivalto.cfg",
       Failure::kUntrustedOthers, "/cfg/brivalto.cfg", ""},
      {"a folder its group may write",
       [](FakeFileSystem& fs) {
         fs.set_mode("/cfg", 0775);
         fs.set_group("/cfg", 50);
       },
       "/cfg/brivalto.cfg", Failure::kUntrustedGroup, "/cfg", "group 50"},
      {"a folder everyone may write", [](FakeFileSystem& fs) { fs.set_mode("/cfg", 0757); },
       "/cfg/brivalto.cfg", Failure::kUntrustedOthers, "/cfg", ""},
      {"the run's file in a sticky folder", [](FakeFileSystem&) {}, "/tmp/brivalto.cfg",
       Failure::kNone, "", ""},
      {"another account's file in a sticky folder",
       [](FakeFileSystem& fs) { fs.set_owner("/tmp/brivalto.cfg", kOther); }, "/tmp/brivalto.cfg",
       Failure::kUntrustedOwner, "/tmp/brivalto.cfg", "2000"},
      {"a folder of another account's in a sticky folder", [](FakeFileSystem&) {},
       "/tmp/theirs/brivalto.cfg", Failure::kUntrustedOwner, "/tmp/theirs", "2000"},
      // Only its owner may exchange a link there: the link is theirs.
      {"another account's link in a sticky folder", [](FakeFileSystem&) {}, "/tmp/link",
       Failure::kUntrustedOwner, "/tmp/link", "2000"},
      {"a folder that only looks sticky", [](FakeFileSystem& fs) { fs.set_mode("/tmp", 0757); },
       "/tmp/brivalto.cfg", Failure::kUntrustedOthers, "/tmp", ""},
      // The folder that holds a link on the way counts as much as the
      // file's: there the link can be exchanged.
      {"root's link in a folder everyone may write", [](FakeFileSystem&) {}, "/pub/link",
       Failure::kUntrustedOthers, "/pub", ""},
      {"a link followed into another account's folder", [](FakeFileSystem&) {},
       "/cfg/theirs/brivalto.cfg", Failure::kUntrustedOwner, "/home/a", "2000"},
      // A sticky bit on a file is no sticky folder's: its writers count.
      {"a sticky file its group and everyone may write",
       [](FakeFileSystem& fs) {
         fs.set_mode("/cfg/brivalto.cfg", 01666);
         fs.set_group("/cfg/brivalto.cfg", 50);
       },
       "/cfg/brivalto.cfg", Failure::kUntrustedGroup, "/cfg/brivalto.cfg", "group 50"},
      {"a sticky file everyone may write, of its private group",
       [](FakeFileSystem& fs) {
         fs.set_mode("/cfg/brivalto.cfg", 01666);
         fs.set_group("/cfg/brivalto.cfg", 50);
         fs.set_private_group(50);
       },
       "/cfg/brivalto.cfg", Failure::kUntrustedOthers, "/cfg/brivalto.cfg", ""},
      // The mode's group bits are the ACL's mask: who writes is the ACL's.
      {"a file an account of its ACL may write",
       [](FakeFileSystem& fs) {
         fs.set_mode("/cfg/brivalto.cfg", 0664);
         fs.set_group("/cfg/brivalto.cfg", kRun);
         fs.set_private_group(kRun);
         fs.set_acl("/cfg/brivalto.cfg", acl_with({AclEntry::Tag::kUser, 6, kOther}));
       },
       "/cfg/brivalto.cfg", Failure::kUntrustedGroup, "/cfg/brivalto.cfg", "2000"},
      {"a folder a group of its ACL may write",
       [](FakeFileSystem& fs) {
         fs.set_mode("/cfg", 0775);
         fs.set_acl("/cfg", acl_with({AclEntry::Tag::kGroup, 7, 60}));
       },
       "/cfg/brivalto.cfg", Failure::kUntrustedGroup, "/cfg", "group 60"},
      {"a file whose ACL names root and the run's account",
       [](FakeFileSystem& fs) {
         fs.set_mode("/cfg/brivalto.cfg", 0664);
         fs.set_acl("/cfg/brivalto.cfg", acl_with({AclEntry::Tag::kUser, 6, kRun}));
       },
       "/cfg/brivalto.cfg", Failure::kNone, "", ""},
      // A sticky folder's own ACL does not let others replace the entry.
      {"the run's file in a sticky folder a group of its ACL may write",
       [](FakeFileSystem& fs) {
         fs.set_mode("/tmp", 01775);
         fs.set_acl("/tmp", acl_with({AclEntry::Tag::kGroup, 7, 60}));
       },
       "/tmp/brivalto.cfg", Failure::kNone, "", ""},
  };
  for (const Case& c : cases) {
    FakeFileSystem fs;
    fs.set_process_owner(kRun);
    fs.set_owner("/", 0);
    fs.set_mode("/", 0755);
    fs.add_directory("/cfg");
    fs.set_mode("/cfg", 0755);
    fs.add_file("/cfg/brivalto.cfg", "bbs x\r\n", 0644);
    fs.add_directory("/tmp");
    fs.set_owner("/tmp", 0);
    fs.set_mode("/tmp", 01777);
    fs.add_file("/tmp/brivalto.cfg", "bbs x\r\n", 0644);
    fs.add_link("/tmp/link", "/home/a/brivalto.cfg");
    fs.set_owner("/tmp/link", kOther);
    fs.add_directory("/tmp/theirs");
    fs.set_owner("/tmp/theirs", kOther);
    fs.add_file("/tmp/theirs/brivalto.cfg", "bbs x\r\n", 0644);
    fs.add_directory("/pub");
    fs.set_owner("/pub", 0);
    fs.set_mode("/pub", 0757);
    fs.add_link("/pub/link", "/cfg/brivalto.cfg");
    fs.set_owner("/pub/link", 0);
    fs.add_directory("/home");
    fs.add_directory("/home/a");
    fs.set_owner("/home/a", kOther);
    fs.add_file("/home/a/brivalto.cfg", "bbs x\r\n", 0644);
    fs.set_owner("/home/a/brivalto.cfg", kOther);
    fs.add_link("/cfg/theirs", "/home/a");
    fs.set_owner("/cfg/theirs", kOther);
    c.change(fs);

    ReadableFile file(fs);
    const bool read = file.open(c.path, ReadableFile::Accept::kAnyButDirectory,
                                ReadableFile::Trust::kOwnAccountOnly);
    EXPECT_EQ(read, c.why == Failure::kNone) << c.what;
    EXPECT_EQ(file.failure().why, c.why) << c.what;
    if (c.why == Failure::kNone) continue;
    // The root is named by its path, a folder by its path.
    EXPECT_EQ(file.failure().part, c.part.empty() ? "/" : c.part) << c.what;
    EXPECT_EQ(file.failure().who, c.who) << c.what;
    EXPECT_EQ(file.failure().part_is_folder, c.part != c.path) << c.what;
    // A file read without the rule, as the histories are, is read.
    EXPECT_TRUE(ReadableFile(fs).open(c.path, ReadableFile::Accept::kAnyButDirectory)) << c.what;
  }
}

// What a FIFO or a kernel link shows is marked so, that no hint copies it.
TEST(Trust, AStreamOfAnotherAccountsIsMarkedAsOne) {
  struct Case {
    const char* what;
    FileKind kind;
    bool stream;
  };
  for (const Case& c :
       {Case{"a file", FileKind::kRegular, false}, Case{"a FIFO", FileKind::kFifo, true},
        Case{"a device", FileKind::kDevice, true}}) {
    FakeFileSystem fs;
    fs.set_process_owner(kRun);
    fs.set_owner("/", 0);
    fs.set_mode("/", 0755);
    fs.add_directory("/theirs");
    fs.set_owner("/theirs", kOther);
    if (c.kind == FileKind::kRegular)
      fs.add_file("/theirs/cfg", "bbs x\r\n", 0644);
    else
      fs.add_special("/theirs/cfg", c.kind);
    ReadableFile file(fs);
    EXPECT_FALSE(file.open("/theirs/cfg", ReadableFile::Accept::kAnyButDirectory,
                           ReadableFile::Trust::kOwnAccountOnly))
        << c.what;
    EXPECT_EQ(file.failure().why, Failure::kUntrustedOwner) << c.what;
    EXPECT_EQ(file.failure().part_is_stream, c.stream) << c.what;
  }
}

// A path from the current folder is judged as its full name would be: the
// folders above the current one count, and reasons name them alike.
TEST(Trust, APathFromTheCurrentFolderIsJudgedWithTheFoldersAboveIt) {
  struct Case {
    const char* what;
    std::string current;  // the kernel's name for the current folder
    std::function<void(FakeFileSystem&)> change;
    Failure why;
    std::string part;
  };
  const std::vector<Case> cases = {
      {"in the run's folder", "/srv/cfg", [](FakeFileSystem&) {}, Failure::kNone, ""},
      {"below a folder of another account's", "/srv/cfg",
       [](FakeFileSystem& fs) { fs.set_owner("/srv", kOther); }, Failure::kUntrustedOwner, "/srv"},
      {"below a folder everyone may write", "/srv/cfg",
       [](FakeFileSystem& fs) { fs.set_mode("/", 0757); }, Failure::kUntrustedOthers, "/"},
      {"the file itself, named from the root", "/srv/cfg",
       [](FakeFileSystem& fs) { fs.set_mode("/srv/cfg/brivalto.cfg", 0646); },
       Failure::kUntrustedOthers, "/srv/cfg/brivalto.cfg"},
      // Moved since the run began: the name leads elsewhere.
      {"a name that leads to another folder", "/srv", [](FakeFileSystem&) {}, Failure::kChanged,
       ""},
      {"no name for it", "", [](FakeFileSystem&) {}, Failure::kChanged, ""},
  };
  for (const Case& c : cases) {
    for (const std::string path : {"brivalto.cfg", "./brivalto.cfg", "/srv/cfg/brivalto.cfg"}) {
      const bool relative = path[0] != '/';
      FakeFileSystem fs;
      fs.set_process_owner(kRun);
      fs.set_owner("/", 0);
      fs.set_mode("/", 0755);
      fs.add_directory("/srv");
      fs.set_mode("/srv", 0755);
      fs.set_owner("/srv", 0);
      fs.add_directory("/srv/cfg");
      fs.set_mode("/srv/cfg", 0755);
      fs.add_file("/srv/cfg/brivalto.cfg", "bbs x\r\n", 0644);
      fs.set_current_folder("/srv/cfg", c.current);
      c.change(fs);
      ReadableFile file(fs);
      file.open(path, ReadableFile::Accept::kAnyButDirectory, ReadableFile::Trust::kOwnAccountOnly);
      // The full name is walked anew, not trusted for where it leads.
      if (!relative && c.why == Failure::kChanged) {
        EXPECT_EQ(file.failure().why, Failure::kNone) << c.what << ": " << path;
        continue;
      }
      EXPECT_EQ(file.failure().why, c.why) << c.what << ": " << path;
      EXPECT_EQ(file.failure().part, c.part) << c.what << ": " << path;
    }
  }
}

}  // namespace
}  // namespace brivalto::files
