#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "files/readable_file.h"
#include "files/replacing_file.h"
#include "gtest/gtest.h"
#include "support.h"

namespace brivalto::files {
namespace {

using platform::Failure;
using platform::FileFailure;
using platform::FileKind;

using brivalto::testing::exists;
using brivalto::testing::list_dir;
using brivalto::testing::read_file;
using brivalto::testing::replace;
using brivalto::testing::TempDir;
using brivalto::testing::write_file;

mode_t mode_of(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_mode & 07777;
}

// A new screen gets what a plain create gives under the run's umask: all
// that 0666 keeps of it.
TEST(ReplacingFile, NewFileGetsUmaskModeAndNoTemporaryIsLeft) {
  struct Case {
    mode_t mask, mode;
  };
  for (const Case& c : {Case{002, 0664}, Case{022, 0644}, Case{027, 0640}, Case{077, 0600}}) {
    TempDir dir;
    mode_t old_mask = ::umask(c.mask);
    bool ok = replace(dir / "new.ans", "neu");
    ::umask(old_mask);
    ASSERT_TRUE(ok) << std::oct << c.mask;
    EXPECT_EQ(read_file(dir / "new.ans"), "neu");
    const mode_t got = mode_of(dir / "new.ans");
    EXPECT_EQ(got, c.mode) << std::oct << "umask 0" << c.mask << " gave 0" << got << ", not 0"
                           << c.mode;
    EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"new.ans"});
  }
}

TEST(ReplacingFile, ReplacedFileKeepsItsModeAndOwner) {
  // Modes the umask lets a create give at once, and ones it does not.
  struct Case {
    mode_t mode, mask;
  };
  for (const Case& c : {Case{0604, 022}, Case{0644, 077}, Case{0666, 022}, Case{0600, 0},
                        Case{02664, 002}, Case{04755, 022}, Case{01666, 0}, Case{0444, 022}}) {
    TempDir dir;
    write_file(dir / "s.ans", "alt");
    ASSERT_EQ(::chmod((dir / "s.ans").c_str(), c.mode), 0);
    struct stat before;
    ASSERT_EQ(::stat((dir / "s.ans").c_str(), &before), 0);
    mode_t old_mask = ::umask(c.mask);
    // A read-only screen is only replaced where the run may write anyway.
    bool ok = replace(dir / "s.ans", "neu");
    ::umask(old_mask);
    if ((c.mode & 0200) == 0 && ::geteuid() != 0) {
      EXPECT_FALSE(ok);
      continue;
    }
    ASSERT_TRUE(ok) << std::oct << c.mode;
    struct stat after;
    ASSERT_EQ(::stat((dir / "s.ans").c_str(), &after), 0);
    EXPECT_EQ(read_file(dir / "s.ans"), "neu");
    // Set-id and sticky bits never make it onto a new screen.
    EXPECT_EQ(after.st_mode & 07777, c.mode & 0777)
        << std::oct << c.mode << " under umask " << c.mask;
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_NE(after.st_ino, before.st_ino) << "content must arrive by rename";
  }
}

TEST(ReplacingFile, ReplacedFileKeepsAnotherUsersOwnerAndGroup) {
  // Only root may give a file away; a screen kept for another user is what
  // the check is about.
  if (::geteuid() != 0) GTEST_SKIP() << "not root: cannot make a file owned by another user";
  constexpr uid_t kOwner = 12345;
  constexpr gid_t kGroup = 23456;
  TempDir dir;
  write_file(dir / "s.ans", "alt");
  ASSERT_EQ(::chown((dir / "s.ans").c_str(), kOwner, kGroup), 0);
  ASSERT_EQ(::chmod((dir / "s.ans").c_str(), 0640), 0);
  ASSERT_TRUE(replace(dir / "s.ans", "neu"));
  struct stat after;
  ASSERT_EQ(::stat((dir / "s.ans").c_str(), &after), 0);
  EXPECT_EQ(read_file(dir / "s.ans"), "neu");
  EXPECT_EQ(after.st_uid, kOwner);
  EXPECT_EQ(after.st_gid, kGroup);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
}

// What a link leads to keeps its mode; that the links stay is a rule of
// every file system (replacing_rules_test.cc).
TEST(ReplacingFile, WhatALinkLeadsToKeepsItsMode) {
  TempDir dir;
  ::mkdir((dir / "real").c_str(), 0755);
  write_file(dir / "real/screen.ans", "alt");
  ASSERT_EQ(::chmod((dir / "real/screen.ans").c_str(), 0640), 0);
  ASSERT_EQ(::symlink("real/screen.ans", (dir / "link.ans").c_str()), 0);
  ASSERT_TRUE(replace(dir / "link.ans", "neu"));
  EXPECT_EQ(read_file(dir / "real/screen.ans"), "neu");
  EXPECT_EQ(mode_of(dir / "real/screen.ans"), 0640u);
}

TEST(ReplacingFile, ANameUpToTheLimitGetsAShortenedTemporaryName) {
  TempDir dir;
  for (std::size_t length : {225u, 226u, 255u}) {
    const std::string name = std::string(length - 4, 'a') + ".ans";
    ASSERT_TRUE(replace(dir / name, "neu")) << length;
    EXPECT_EQ(read_file(dir / name), "neu");
    // A temporary file left by a killed run of this screen is found again.
    const std::string left = temporary_name(platform::system_file_system(), name,
                                            {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    EXPECT_LE(left.size(), 255u);
    write_file(dir / left, "left");
    ASSERT_TRUE(replace(dir / name, "neu")) << length;
    EXPECT_FALSE(exists(dir / left)) << length;
  }
  EXPECT_EQ(list_dir(dir.path()).size(), 3u);
}

}  // namespace
}  // namespace brivalto::files
