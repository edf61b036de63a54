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

using platform::Failure;
using testing::FakeFileSystem;

constexpr std::uint32_t kRun = 1000;    // the run's account
constexpr std::uint32_t kOther = 2000;  // anyone else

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

}  // namespace
}  // namespace brivalto::files
