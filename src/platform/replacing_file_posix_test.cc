/*
 * Runs ReplacingFile and ReadableFile against the real file system of a POSIX host, with a fresh
 * TempDir in each test but the device one. A test sets up a target, writes it through replace() or
 * through open(), write() and commit(), then checks content, mode or the directory's listing,
 * where a stray temporary file would show. Where open() might block or must run as another user, a
 * forked child calls it and reports by exit status, because a failed EXPECT in the child would not
 * reach the parent.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/platform.h"
#include "platform/replacing_file.h"
#include "support.h"

namespace brivalto::platform {
namespace {

using brivalto::testing::exists;
using brivalto::testing::list_dir;
using brivalto::testing::read_file;
using brivalto::testing::replace;
using brivalto::testing::TempDir;
using brivalto::testing::write_file;

// Follows symbolic links, so a link gives the mode of the file behind it. The mask drops the file
// type and keeps the permission, set-id and sticky bits.
mode_t mode_of(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_mode & 07777;
}

TEST(ReplacingFile, NewFileGetsUmaskModeAndNoTemporaryIsLeft) {
  TempDir dir;
  // The mask belongs to the whole process, so it is put back before the first ASSERT, which could
  // leave the test early and pass 027 on to later tests.
  mode_t old_mask = ::umask(027);
  bool ok = replace(dir / "new.ans", "neu");
  ::umask(old_mask);
  ASSERT_TRUE(ok);
  EXPECT_EQ(read_file(dir / "new.ans"), "neu");
  // 0666 without the bits of 027 is 0640.
  EXPECT_EQ(mode_of(dir / "new.ans"), 0640u);
  EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"new.ans"});
}

TEST(ReplacingFile, ReplacedFileKeepsItsModeAndOwner) {
  TempDir dir;
  write_file(dir / "s.ans", "alt");
  // An unusual mode on purpose: a new file under the common mask 022 would get 0644, so 0604 can
  // only have been carried over.
  ASSERT_EQ(::chmod((dir / "s.ans").c_str(), 0604), 0);
  struct stat before;
  ASSERT_EQ(::stat((dir / "s.ans").c_str(), &before), 0);
  ASSERT_TRUE(replace(dir / "s.ans", "neu"));
  struct stat after;
  ASSERT_EQ(::stat((dir / "s.ans").c_str(), &after), 0);
  EXPECT_EQ(read_file(dir / "s.ans"), "neu");
  EXPECT_EQ(after.st_mode & 07777, 0604u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  // Both files exist until the rename, so they cannot share an inode number; an equal number would
  // mean the old file was overwritten in place.
  EXPECT_NE(after.st_ino, before.st_ino) << "content must arrive by rename";
}

TEST(ReplacingFile, ReplacedFileKeepsAnotherUsersOwnerAndGroup) {
  // Only root may give a file away; a screen kept for another user is what
  // the check is about.
  if (::geteuid() != 0) GTEST_SKIP() << "not root: cannot make a file owned by another user";
  // Neither id needs an account on the host, as chown takes plain numbers.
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

TEST(ReplacingFile, SymbolicLinkIsKeptAndItsTargetReplaced) {
  TempDir dir;
  ::mkdir((dir / "real").c_str(), 0755);
  write_file(dir / "real/screen.ans", "alt");
  ASSERT_EQ(::chmod((dir / "real/screen.ans").c_str(), 0640), 0);
  // Link texts are resolved from the link's own directory: link2.ans leads to link.ans, and that
  // to real/screen.ans, so two steps must be followed.
  ASSERT_EQ(::symlink("real/screen.ans", (dir / "link.ans").c_str()), 0);
  ASSERT_EQ(::symlink("link.ans", (dir / "link2.ans").c_str()), 0);
  ASSERT_TRUE(replace(dir / "link2.ans", "neu"));
  struct stat st;
  // lstat looks at the link itself; stat would follow it and report a regular file even if the
  // link were intact.
  ASSERT_EQ(::lstat((dir / "link.ans").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::lstat((dir / "link2.ans").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(read_file(dir / "real/screen.ans"), "neu");
  EXPECT_EQ(mode_of(dir / "real/screen.ans"), 0640u);
  EXPECT_EQ(list_dir(dir / "real"), std::vector<std::string>{"screen.ans"});
}

TEST(ReplacingFile, DanglingLinkCreatesItsTarget) {
  TempDir dir;
  ASSERT_EQ(::symlink("target.ans", (dir / "link.ans").c_str()), 0);
  ASSERT_TRUE(replace(dir / "link.ans", "neu"));
  EXPECT_EQ(read_file(dir / "target.ans"), "neu");
}

TEST(ReplacingFile, RefusedPathsWriteNothing) {
  TempDir dir;
  write_file(dir / "plain", "x");
  write_file(dir / "history.his", "mailer");
  // A second name for the same inode, which comparing path texts would not reveal.
  ASSERT_EQ(::link((dir / "history.his").c_str(), (dir / "hard.ans").c_str()), 0);
  ASSERT_EQ(::symlink("history.his", (dir / "soft.ans").c_str()), 0);
  // Points to itself, so resolving it never reaches a file.
  ASSERT_EQ(::symlink("loop.ans", (dir / "loop.ans").c_str()), 0);
  ::mkdir((dir / "sub").c_str(), 0755);
  // other.his is never created, so there is no inode to compare and the refusal must come from its
  // name.
  const std::vector<std::string> mailer = {dir / "history.his", dir / "other.his"};
  const std::string refused[] = {
      "",
      dir / "sub",
      dir / "sub/",
      dir / "missing/screen.ans",
      dir / "plain/screen.ans",
      dir / "history.his",
      dir / "./history.his",
      dir / "sub/../history.his",
      dir / "hard.ans",
      dir / "soft.ans",
      dir / "loop.ans",
      dir / "other.his",  // a mailer file name, even before the mailer made it
  };
  // Taken after the set-up, so a file that a refused open() adds or removes changes the listing.
  std::vector<std::string> before = list_dir(dir.path());
  for (const std::string& path : refused) {
    ReplacingFile file;
    EXPECT_FALSE(file.open(path, mailer)) << path;
  }
  EXPECT_EQ(list_dir(dir.path()), before);
  EXPECT_EQ(read_file(dir / "history.his"), "mailer");
  EXPECT_TRUE(list_dir(dir / "sub").empty());
}

TEST(ReplacingFile, ReadOnlyScreenIsNotReplaced) {
  TempDir dir;
  // Anyone may create files here, so the refusal must come from the file's mode 0444 and not from
  // the directory.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  write_file(dir / "s.ans", "alt");
  ASSERT_EQ(::chmod((dir / "s.ans").c_str(), 0444), 0);
  // Root may write anything; the check is made as an ordinary user.
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Exit status 2 means the user could not be changed, 1 that the file was opened, 0 that it was
    // refused. _exit runs no destructors, so the child does not clean up the directory the parent
    // still uses.
    if (::geteuid() == 0 && ::setuid(65534) != 0) ::_exit(2);
    ReplacingFile file;
    ::_exit(file.open(dir / "s.ans", {}) ? 1 : 0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a read-only screen was opened for replacing";
  EXPECT_EQ(read_file(dir / "s.ans"), "alt");
  EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"s.ans"});
}

TEST(ReplacingFile, DeviceIsWrittenDirectly) {
  EXPECT_TRUE(replace("/dev/null", "weg"));
  // Every write to /dev/full fails: the failure must be reported.
  if (exists("/dev/full")) {
    EXPECT_FALSE(replace("/dev/full", "voll"));
  }
}

TEST(ReplacingFile, LeftoverGoesButAFileStillWrittenStays) {
#ifndef F_OFD_SETLK
  GTEST_SKIP() << "locks here belong to the process, which never conflicts with itself";
#endif
  TempDir dir;
  write_file(dir / "s.ans", "alt");
  const std::string leftover = ".s.ans.00112233445566778899aabb.tmp";
  write_file(dir / leftover, "halb");  // no lock: nothing writes it any more
  ReplacingFile first;
  ASSERT_TRUE(first.open(dir / "s.ans", {}));
  EXPECT_FALSE(exists(dir / leftover));
  first.write("erst");
  ReplacingFile second;
  ASSERT_TRUE(second.open(dir / "s.ans", {}));
  // The target and one temporary file for each of the two writers.
  EXPECT_EQ(list_dir(dir.path()).size(), 3u) << "the first file being written is gone";
  second.write("zweit");
  EXPECT_TRUE(second.commit());
  // Committed last, so its rename replaces what the second file put there and "erst" remains, not
  // "zweit".
  EXPECT_TRUE(first.commit());
  EXPECT_EQ(read_file(dir / "s.ans"), "erst");
  EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"s.ans"});
}

TEST(ReplacingFile, FifoIsWrittenOnlyWithAReader) {
  TempDir dir;
  const std::string fifo = dir / "s.ans";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // In a child, so that an open waiting for a reader cannot hold up the tests.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ReplacingFile file;
    bool opened = file.open(fifo, {});
    ::_exit(opened ? 100 : static_cast<int>(file.failure().why));
  }
  // Stays -1 if the child is never reaped, which WIFEXITED does not take for a normal exit.
  int status = -1;
  // waitpid gives 0 while the child runs, so this waits at most 2000 times 10 ms, about 20
  // seconds.
  for (int waited = 0; waited < 2000 && ::waitpid(child, &status, WNOHANG) == 0; ++waited)
    ::usleep(10000);
  if (!WIFEXITED(status)) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    FAIL() << "opening a FIFO without a reader waits for one";
  }
  EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(Failure::kFifoWithoutReader));
  EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"s.ans"});

  // With O_NONBLOCK the reading end opens at once though nobody writes yet. It must be open before
  // replace() runs, or the FIFO is refused as above.
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  EXPECT_TRUE(replace(fifo, "neu"));
  // Zeroed, so the three bytes read are followed by a terminator for the string comparison.
  char got[8] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 3);
  EXPECT_STREQ(got, "neu");
  ::close(reader);
  EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"s.ans"});
}

TEST(ReadableFile, RefusesWhatCannotBeReadAsAFile) {
  TempDir dir;
  // Nobody opens the other end, so a blocking open for reading would wait for good.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
  ReadableFile file;
  EXPECT_FALSE(file.open(dir.path(), ReadableFile::Accept::kRegularOnly));
  EXPECT_FALSE(file.open(dir.path(), ReadableFile::Accept::kAnyButDirectory));
  EXPECT_FALSE(file.open(dir / "pipe", ReadableFile::Accept::kRegularOnly));  // and does not block
  EXPECT_FALSE(file.open(dir / "none", ReadableFile::Accept::kAnyButDirectory));
}

}  // namespace
}  // namespace brivalto::platform
