// The POSIX file system's own verbs, below the portable logic.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "fake_file_system.h"
#include "files/locate.h"
#include "files/readable_file.h"
#include "gtest/gtest.h"
#include "platform/file_system.h"
#include "platform/posix_acl.h"
#include "support.h"

namespace brivalto::platform {
namespace {

using testing::TempDir;

std::shared_ptr<Folder> open_folder(const std::string& path) {
  files::Location at;
  EXPECT_FALSE(files::locate(system_file_system(), path, at).failed()) << path;
  std::unique_ptr<Folder> folder;
  EXPECT_FALSE(at.folder->open_folder(at.name, folder).failed()) << path;
  return folder;
}

TEST(PosixFileSystem, AnUnclassedFailureCarriesTheSystemsWords) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::shared_ptr<Folder> folder = open_folder(dir.path());
  FileStatus status;
  ASSERT_FALSE(folder->status("fifo", status).failed());
  const int reader = ::open((dir / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::unique_ptr<WritableFile> file;
  ASSERT_FALSE(folder->open_direct("fifo", status, file).failed());
  ::close(reader);
  // Writing to a pipe whose reader has gone: EPIPE, which no class fits.
  void (*was)(int) = ::signal(SIGPIPE, SIG_IGN);
  FileFailure failure = file->write("weg");
  ::signal(SIGPIPE, was);
  EXPECT_EQ(failure.why, Failure::kOther);
  EXPECT_EQ(failure.system_text, std::strerror(EPIPE));
  file->close();
}

// A link's owner and target come from the link opened once; a name that
// is no link any more is a change, not a link to follow.
TEST(PosixFileSystem, ALinkIsReadWithItsOwnStatus) {
  TempDir dir;
  testing::write_file(dir / "plain", "x");
  ASSERT_EQ(::symlink("plain", (dir / "link").c_str()), 0);
  std::shared_ptr<Folder> folder = open_folder(dir.path());
  platform::LinkReading reading;
  ASSERT_FALSE(folder->read_link("link", reading).failed());
  EXPECT_EQ(reading.target, "plain");
  EXPECT_FALSE(reading.by_kernel);
  struct stat st;
  ASSERT_EQ(::lstat((dir / "link").c_str(), &st), 0);
  EXPECT_EQ(reading.link.kind, FileKind::kLink);
  EXPECT_EQ(reading.link.owner, st.st_uid);
  EXPECT_EQ(reading.link.identity.index, static_cast<std::uint64_t>(st.st_ino));
  EXPECT_EQ(folder->read_link("plain", reading).why, Failure::kChanged);
  EXPECT_EQ(folder->read_link("gone", reading).why, Failure::kChanged);
}

TEST(PosixFileSystem, StatusSeesLinksAndSocketsAsWhatTheyAre) {
  TempDir dir;
  ASSERT_EQ(::symlink("nowhere", (dir / "link").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::shared_ptr<Folder> folder = open_folder(dir.path());
  FileStatus status;
  ASSERT_FALSE(folder->status("link", status).failed());
  EXPECT_EQ(status.kind, FileKind::kLink);
  ASSERT_FALSE(folder->status("fifo", status).failed());
  EXPECT_EQ(status.kind, FileKind::kFifo);
  ASSERT_FALSE(folder->status("missing", status).failed());
  EXPECT_EQ(status.kind, FileKind::kMissing);
  // A link is never entered as a folder.
  std::unique_ptr<Folder> entered;
  EXPECT_TRUE(folder->open_folder("link", entered).failed());
}

// The access ACL as the kernel stores it, of a file, a folder itself and a
// FIFO, which is never opened for it; none where none was set.
TEST(PosixFileSystem, ReadsTheAccessAclOfAFileAFolderAndAFifo) {
  TempDir dir;
  testing::write_file(dir / "file", "x");
  testing::write_file(dir / "plain", "x");
  ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  using Tag = AclEntry::Tag;
  // The kernel keeps entries without a number as -1.
  constexpr std::uint32_t kNoId = 0xFFFFFFFF;
  const std::vector<AclEntry> entries = {{Tag::kOwner, 6, kNoId},
                                         {Tag::kUser, 6, 65534},
                                         {Tag::kOwningGroup, 4, kNoId},
                                         {Tag::kMask, 6, kNoId},
                                         {Tag::kOthers, 4, kNoId}};
  const std::string acl = testing::encode_acl(entries);
  for (const char* name : {"file", "sub", "fifo"}) {
    if (::setxattr((dir / name).c_str(), kPosixAclAttribute, acl.data(), acl.size(), 0) != 0)
      GTEST_SKIP() << "the file system under " << dir.path()
                   << " keeps no ACL: " << std::strerror(errno);
  }
  std::shared_ptr<Folder> folder = open_folder(dir.path());
  struct Case {
    const char* name;
    FileKind kind;
    std::string bytes;
  };
  for (const Case& c :
       {Case{"file", FileKind::kRegular, acl}, Case{"sub", FileKind::kDirectory, acl},
        Case{"fifo", FileKind::kFifo, acl}, Case{"plain", FileKind::kRegular, ""}}) {
    std::string bytes = "left over";
    EXPECT_FALSE(folder->access_acl(c.name, c.kind, bytes).failed()) << c.name;
    EXPECT_EQ(bytes, c.bytes) << c.name;
  }
  std::unique_ptr<Folder> sub;
  ASSERT_FALSE(folder->open_folder("sub", sub).failed());
  std::string bytes;
  EXPECT_FALSE(sub->access_acl("", FileKind::kDirectory, bytes).failed());
  EXPECT_EQ(bytes, acl);
  std::vector<AclEntry> decoded;
  ASSERT_TRUE(decode_posix_acl(bytes, decoded));
  EXPECT_EQ(decoded, entries);
  EXPECT_TRUE(folder->access_acl("missing", FileKind::kRegular, bytes).failed());
}

// A FIFO gives its bytes as its writer writes them: one read waits for all
// that were asked, until the writer is done.
TEST(PosixFileSystem, AFifoIsReadToItsWritersEndAcrossPieces) {
  TempDir dir;
  const std::string fifo = dir / "cfg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opened for reading and writing, the writer's end never waits for a reader.
  const int writer = ::open(fifo.c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer, "erst", 4), 4);
  files::ReadableFile file(platform::system_file_system());
  ASSERT_TRUE(file.open(fifo, ReadAccept::kAnyButDirectory));
  std::thread later([&] {
    for (const char* piece : {"dann", "ende"}) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      (void)!::write(writer, piece, 4);
    }
    ::close(writer);
  });
  char buffer[64];
  const std::int64_t got = file.read(buffer, sizeof buffer);
  later.join();
  ASSERT_EQ(got, 12);
  EXPECT_EQ(std::string(buffer, 12), "erstdannende");
}

// A held folder is where a path says only while that path, followed
// without links, leads to it: a link put on the way since is judged by a
// walk made anew, as a first walk would judge it.
TEST(PosixFileSystem, AHeldFolderIsStillAtThePathThatLeadsToIt) {
  TempDir dir;
  char* canonical = ::realpath(dir.path().c_str(), nullptr);
  ASSERT_NE(canonical, nullptr);
  const std::string base = canonical;
  std::free(canonical);
  ASSERT_EQ(::mkdir((base + "/held").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((base + "/other").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("held", (base + "/link").c_str()), 0);
  ASSERT_EQ(::symlink(".", (base + "/here").c_str()), 0);
  std::shared_ptr<Folder> held = open_folder(base + "/held");
  std::shared_ptr<Folder> other = open_folder(base + "/other");

  struct Case {
    const char* what;
    std::string path;
    bool still;
  };
  for (const Case& c : {
           Case{"its own path", base + "/held", true},
           Case{"another folder's path", base + "/other", false},
           Case{"a path through a link to it", base + "/link", false},
           Case{"a path with a link on the way", base + "/here/held", false},
           Case{"a path with a link on the way elsewhere", base + "/here/other", false},
           Case{"a path that leads nowhere", base + "/gone", false},
       })
    EXPECT_EQ(held->still_at(c.path), c.still) << c.what;
  {
    // Only a full path says where a folder is, wherever the run started.
    testing::InDirectory in(base);
    EXPECT_FALSE(held->still_at("held")) << "a relative path";
  }
  EXPECT_TRUE(other->still_at(base + "/other"));

  // Moved away and another folder put in its place.
  ASSERT_EQ(::rename((base + "/held").c_str(), (base + "/moved").c_str()), 0);
  ASSERT_EQ(::mkdir((base + "/held").c_str(), 0755), 0);
  EXPECT_FALSE(held->still_at(base + "/held")) << "a new folder at its old path";
  EXPECT_TRUE(held->still_at(base + "/moved")) << "where it was moved to";
  // Removed while held.
  ASSERT_EQ(::rmdir((base + "/other").c_str()), 0);
  EXPECT_FALSE(other->still_at(base + "/other")) << "removed";
}

}  // namespace
}  // namespace brivalto::platform
