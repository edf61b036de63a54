// The POSIX file system's own verbs, below the portable logic.
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "files/locate.h"
#include "gtest/gtest.h"
#include "platform/file_system.h"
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
  testing::write_file(dir / "plain", "x");
  std::shared_ptr<Folder> folder = open_folder(dir.path());
  std::string target;
  // Reading a link that is none: EINVAL, which no class fits.
  FileFailure failure = folder->read_link("plain", target);
  EXPECT_EQ(failure.why, Failure::kOther);
  EXPECT_FALSE(failure.system_text.empty());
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

}  // namespace
}  // namespace brivalto::platform
