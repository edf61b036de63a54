// Following a path one name at a time: the part at fault when it fails,
// and which links are followed.
#include "files/locate.h"

#include <filesystem>
#include <string>
#include <vector>

#include "fake_file_system.h"
#include "files/readable_file.h"
#include "files/run_file_system.h"
#include "gtest/gtest.h"
#include "support.h"

namespace brivalto::files {
namespace {

using platform::Failure;
using platform::FileKind;
using testing::FakeFileSystem;
using testing::TempDir;

TEST(Locate, NamesThePartOfThePathAtFaultOnTheDisk) {
  TempDir dir;
  testing::write_file(dir / "datei", "x");
  std::filesystem::create_directory(dir / "echt");
  struct Case {
    std::string path;
    Failure why;
    std::string part;
  };
  const std::vector<Case> cases = {
      // The first missing folder, not the deepest.
      {dir / "fehlt/tiefer/out.ans", Failure::kNotFound, dir / "fehlt"},
      {dir / "datei/out.ans", Failure::kNotADirectory, dir / "datei"},
      {dir / "datei/a/b/out.ans", Failure::kNotADirectory, dir / "datei"},
      {"", Failure::kNoName, ""},
  };
  for (const Case& c : cases) {
    Location where;
    FileFailure failure = locate(platform::system_file_system(), c.path, where);
    EXPECT_EQ(failure.why, c.why) << c.path;
    EXPECT_EQ(failure.part, c.part) << c.path;
  }
  Location missing;
  ASSERT_FALSE(locate(platform::system_file_system(), dir / "echt/out.ans", missing).failed());
  EXPECT_EQ(missing.status.kind, FileKind::kMissing);
  EXPECT_EQ(missing.name, "out.ans");
  EXPECT_EQ(missing.path, dir / "echt/out.ans");
}

TEST(Locate, ADotIsNoStepAndIsNotSpelled) {
  TempDir dir;
  std::filesystem::create_directory(dir / "echt");
  Location where;
  EXPECT_EQ(locate(platform::system_file_system(), dir / "./echt/./fehlt/out.ans", where),
            (FileFailure{Failure::kNotFound, dir / "echt/fehlt"}));
  ASSERT_FALSE(locate(platform::system_file_system(), dir / "echt/./out.ans", where).failed());
  EXPECT_EQ(where.folder_path, dir / "echt");
  EXPECT_EQ(where.path, dir / "echt/out.ans");
  EXPECT_FALSE(where.names_folder);
  // Ending in one, the path names the folder, as one ending in a separator.
  ASSERT_FALSE(locate(platform::system_file_system(), dir / "echt/.", where).failed());
  EXPECT_EQ(where.name, "echt");
  EXPECT_TRUE(where.names_folder);
  testing::InDirectory in(dir.path());
  ASSERT_FALSE(locate(platform::system_file_system(), "./out.ans", where).failed());
  EXPECT_EQ(where.folder_path, "");
  EXPECT_EQ(where.path, "out.ans");
}

TEST(Locate, RelativePathsStayRelative) {
  TempDir dir;
  testing::InDirectory in(dir.path());
  Location where;
  EXPECT_EQ(locate(platform::system_file_system(), "fehlt/out.ans", where),
            (FileFailure{Failure::kNotFound, "fehlt"}));
  ASSERT_FALSE(locate(platform::system_file_system(), "out.ans", where).failed());
  EXPECT_EQ(where.folder_path, "");
  EXPECT_EQ(where.path, "out.ans");
  // Above the folder a relative path starts in, each ".." opens the parent.
  testing::write_file(dir / "datei", "x");
  std::filesystem::create_directories(dir / "echt/tief");
  testing::InDirectory deeper(dir / "echt/tief");
  ASSERT_FALSE(locate(platform::system_file_system(), "../../datei", where).failed());
  EXPECT_EQ(where.status.kind, FileKind::kRegular);
  EXPECT_EQ(where.path, "../../datei");
}

// A box whose links belong to various accounts; the run is account 1000.
class LocateLinks : public ::testing::Test {
 protected:
  LocateLinks() {
    fs.add_directory("/box");
    fs.add_directory("/box/real");
    fs.add_file("/box/real/out.ans", "x");
    fs.add_directory("/secret");
    fs.set_owner("/secret", 0);
    fs.add_file("/secret/key", "k");
    fs.set_owner("/secret/key", 0);
    fs.add_directory("/home");
    fs.add_directory("/home/a");
    fs.set_owner("/home/a", 2000);
  }
  void link(const std::string& path, const std::string& target, std::uint32_t owner) {
    fs.add_link(path, target);
    fs.set_owner(path, owner);
  }
  FakeFileSystem fs;
};

TEST_F(LocateLinks, FollowsOnlyWhereTheLinksOwnerMayLead) {
  struct Case {
    std::string link;
    std::string target;
    std::uint32_t owner;
    bool followed;
    std::string reached;  // the path the walk ends at when followed
  };
  const std::vector<Case> cases = {
      {"/box/own", "real/out.ans", 1000, true, "/box/real/out.ans"},    // the run's own
      {"/box/roots", "/secret/key", 0, true, "/secret/key"},            // root's
      {"/box/same", "/home/a/new.ans", 2000, true, "/home/a/new.ans"},  // into its owner's folder
      {"/box/planted", "/secret/key", 2000, false, ""},                 // to a file of root's
      {"/box/dangling", "/secret/new.ans", 2000, false, ""},            // a new file of root's
      {"/box/folder", "/secret", 2000, false, ""},                      // a folder on the way
  };
  for (const Case& c : cases) link(c.link, c.target, c.owner);
  for (const Case& c : cases) {
    const std::string path = c.link == "/box/folder" ? c.link + "/key" : c.link;
    Location where;
    FileFailure failure = locate(fs, path, where);
    if (c.followed) {
      EXPECT_FALSE(failure.failed()) << c.link;
      EXPECT_EQ(where.path, c.reached) << c.link;
    } else {
      EXPECT_EQ(failure.why, Failure::kLinkRefused) << c.link;
      EXPECT_EQ(failure.part, c.link);
      EXPECT_EQ(failure.target, c.target);
      EXPECT_EQ(failure.link_owner, "2000");
      EXPECT_EQ(failure.target_owner, "0");
    }
  }
}

TEST_F(LocateLinks, ChainsRelativeLinksAcrossFoldersUpToTheLimit) {
  // /box/l0 -> real/l1 -> ../l2 -> ... each relative to its own folder.
  fs.add_directory("/box/real/deep");
  link("/box/c0", "real/c1", 1000);
  link("/box/real/c1", "deep/c2", 1000);
  link("/box/real/deep/c2", "../../real/out.ans", 1000);
  Location where;
  ASSERT_FALSE(locate(fs, "/box/c0", where).failed());
  // Spelled as the links lead, each ".." back to the folder it came from.
  EXPECT_EQ(where.path, "/box/real/out.ans");
  EXPECT_EQ(where.status.kind, FileKind::kRegular);

  // The last allowed hop of a chain is followed; one more is a loop.
  for (int i = 0; i < kMaxLinks; ++i)
    link("/box/h" + std::to_string(i),
         i + 1 < kMaxLinks ? "h" + std::to_string(i + 1) : "real/out.ans", 1000);
  EXPECT_FALSE(locate(fs, "/box/h0", where).failed());
  link("/box/g", "h0", 1000);
  EXPECT_EQ(locate(fs, "/box/g", where).why, Failure::kLinkLoop);
  link("/box/loop", "loop", 1000);
  EXPECT_EQ(locate(fs, "/box/loop", where).why, Failure::kLinkLoop);
}

TEST_F(LocateLinks, ATargetEndingInASeparatorNamesAFolder) {
  link("/box/dir", "real/", 1000);
  link("/box/file", "real/out.ans", 1000);
  Location where;
  ASSERT_FALSE(locate(fs, "/box/dir", where).failed());
  EXPECT_TRUE(where.names_folder);
  ASSERT_FALSE(locate(fs, "/box/file", where).failed());
  EXPECT_FALSE(where.names_folder);
  // Through such a link, the folder's files are found.
  ASSERT_FALSE(locate(fs, "/box/dir/out.ans", where).failed());
  EXPECT_EQ(where.status.kind, FileKind::kRegular);
}

TEST_F(LocateLinks, AFolderSwappedAfterItWasLookedAtIsNotEntered) {
  Location where;
  ASSERT_FALSE(locate(fs, "/box/real/out.ans", where).failed());
  // The open folder stays the folder it was when it is moved away.
  fs.move("/box/real", "/box/moved");
  link("/box/real", "/secret", 0);
  platform::FileStatus status;
  ASSERT_FALSE(where.folder->status("out.ans", status).failed());
  EXPECT_EQ(status.kind, FileKind::kRegular);
  EXPECT_EQ(fs.content("/box/moved/out.ans"), "x");
  ASSERT_FALSE(where.folder->status("key", status).failed());
  EXPECT_EQ(status.kind, FileKind::kMissing);
}

// A link exchanged for another between its look and its reading lends the
// other nothing: the owner judged is the one of the link read.
TEST_F(LocateLinks, ALinkSwappedAfterItWasLookedAtIsJudgedAsItself) {
  link("/box/d", "/box/real", 0);
  link("/box/planted", "/secret", 2000);
  fs.before(FakeFileSystem::Step::kReadLink, 1, [&] {
    fs.move("/box/d", "/box/was");
    fs.move("/box/planted", "/box/d");
  });
  Location where;
  FileFailure failure = locate(fs, "/box/d/key", where);
  EXPECT_EQ(failure.why, Failure::kLinkRefused);
  EXPECT_EQ(failure.target, "/secret");
  // An entry that is no link any more when it is read is a change.
  fs.add_directory("/box/e");
  link("/box/f", "/box/real", 0);
  fs.before(FakeFileSystem::Step::kReadLink, 2, [&] {
    fs.move("/box/f", "/box/f-was");
    fs.move("/box/e", "/box/f");
  });
  EXPECT_EQ(locate(fs, "/box/f/out.ans", where).why, Failure::kChanged);
}

// Another folder or file put in the place of the one looked at, between
// the look and the opening, is not taken for it.
TEST_F(LocateLinks, AFolderOrFileReplacedBetweenLookAndOpenIsRefused) {
  // The second folder opened is "real", after "box".
  fs.before(FakeFileSystem::Step::kOpenFolder, 2, [&] {
    fs.move("/box/real", "/box/old");
    fs.add_directory("/box/real");
  });
  Location where;
  EXPECT_EQ(locate(fs, "/box/real/out.ans", where).why, Failure::kChanged);

  fs.before(FakeFileSystem::Step::kOpenRead, 1, [&] {
    fs.remove("/box/old/out.ans");
    fs.add_file("/box/old/out.ans", "another");
  });
  ReadableFile file(fs);
  EXPECT_FALSE(file.open("/box/old/out.ans", ReadableFile::Accept::kRegularOnly));
  EXPECT_EQ(file.failure().why, Failure::kChanged);
  EXPECT_TRUE(file.open("/box/old/out.ans", ReadableFile::Accept::kRegularOnly));
}

// ".." goes back to the folder the walk came from, which it holds: a folder
// moved elsewhere by another account once it was entered cannot lead the
// walk up into that place's parent.
TEST_F(LocateLinks, DotDotGoesBackToTheFolderTheWalkCameFrom) {
  fs.add_directory("/home/a/x");
  fs.add_directory("/home/a/x/y");
  fs.add_file("/home/a/mark", "");
  // Once "y" is entered (the fourth name looked at), it is moved to the
  // top, where ".." would lead to "/".
  fs.before(FakeFileSystem::Step::kStatus, 5, [&] { fs.move("/home/a/x/y", "/y"); });
  Location where;
  ASSERT_FALSE(locate(fs, "/home/a/x/y/../../out.ans", where).failed());
  EXPECT_EQ(where.folder_path, "/home/a");
  EXPECT_EQ(where.path, "/home/a/out.ans");
  platform::FileStatus mark;
  ASSERT_FALSE(where.folder->status("mark", mark).failed());
  EXPECT_EQ(mark.kind, FileKind::kRegular);
  // A ".." at the end names the folder; above the start of a relative
  // path, the parent is opened.
  ASSERT_FALSE(locate(fs, "/home/a/x/..", where).failed());
  EXPECT_EQ(where.folder_path, "/home/a");
  EXPECT_EQ(where.path, "/home/a");
  ASSERT_TRUE(where.folder);
  EXPECT_TRUE(where.names_folder);
  ASSERT_FALSE(locate(fs, "/", where).failed());
  EXPECT_EQ(where.status.kind, FileKind::kDirectory);
  EXPECT_EQ(where.name, "");

  // Through links, ".." goes back along the way the links led; above the
  // root it stays there.
  link("/box/abs", "/home", 1000);
  link("/box/dir", "real/", 1000);
  link("/box/rel", "real", 1000);
  link("/box/real/up", "..", 1000);
  for (const char* path :
       {"/box/../box/real/out.ans", "/box/abs/../../box/real/out.ans", "/box/dir/../real/out.ans",
        "/box/rel/../real/out.ans", "/box/real/up/../box/real/out.ans"}) {
    ASSERT_FALSE(locate(fs, path, where).failed()) << path;
    EXPECT_EQ(where.status.kind, FileKind::kRegular) << path;
    EXPECT_EQ(where.folder_path, "/box/real") << path;
  }
}

// A folder that is a file, or gone, when it is opened was changed since it
// was looked at; its path holds no file where a folder should be.
TEST_F(LocateLinks, AFolderMadeAFileOrGoneBeforeItsOpeningIsAChange) {
  // The second folder opened is "real", after "box"; the fourth too.
  fs.before(FakeFileSystem::Step::kOpenFolder, 2, [&] {
    fs.move("/box/real", "/box/old");
    fs.add_file("/box/real", "x");
  });
  Location where;
  EXPECT_EQ(locate(fs, "/box/real/out.ans", where).why, Failure::kChanged);
  fs.remove("/box/real");
  fs.move("/box/old", "/box/real");
  fs.before(FakeFileSystem::Step::kOpenFolder, 4, [&] { fs.move("/box/real", "/box/old"); });
  EXPECT_EQ(locate(fs, "/box/real/out.ans", where).why, Failure::kChanged);
}

// Where another account may give a file a further name, a name in its
// folder for a file of someone else's is the folder owner's doing: such a
// file is not read, and such a link is judged as theirs.
TEST_F(LocateLinks, ASecondNameInAnotherOwnersFolderCountsAsTheirs) {
  fs.add_file("/home/a/outbound.his", "k");
  fs.set_owner("/home/a/outbound.his", 0);
  fs.set_links("/home/a/outbound.his", 2);
  ReadableFile file(fs);
  EXPECT_FALSE(file.open("/home/a/outbound.his", ReadableFile::Accept::kRegularOnly));
  EXPECT_EQ(file.failure().why, Failure::kSecondName);
  EXPECT_EQ(file.failure().part, "/home/a/outbound.his");
  EXPECT_EQ(file.failure().who, "2000");
  EXPECT_EQ(file.failure().target_owner, "0");
  // Its owner's own second name, and one name alone, are read.
  fs.set_owner("/home/a/outbound.his", 2000);
  EXPECT_TRUE(file.open("/home/a/outbound.his", ReadableFile::Accept::kRegularOnly));
  fs.set_owner("/home/a/outbound.his", 0);
  fs.set_links("/home/a/outbound.his", 1);
  EXPECT_TRUE(file.open("/home/a/outbound.his", ReadableFile::Accept::kRegularOnly));

  // Root's link, given a second name there, leads nowhere root's.
  link("/home/a/out.ans", "/secret/key", 0);
  fs.set_links("/home/a/out.ans", 2);
  Location where;
  FileFailure refused = locate(fs, "/home/a/out.ans", where);
  EXPECT_EQ(refused.why, Failure::kLinkRefused);
  EXPECT_EQ(refused.link_owner, "2000");
  fs.set_links("/home/a/out.ans", 1);
  EXPECT_FALSE(locate(fs, "/home/a/out.ans", where).failed());
  // A folder's count of names is its subfolders, no second name.
  fs.add_directory("/home/a/sub");
  fs.set_owner("/home/a/sub", 0);
  fs.set_links("/home/a/sub", 3);
  fs.add_file("/home/a/sub/x", "x");
  EXPECT_FALSE(locate(fs, "/home/a/sub/x", where).failed());
}

// In a folder that others than its owner may change (its group, an entry
// of its ACL, anyone, sticky or not), any of them may have given a file its
// second name: the file is not read, whoever owns it and the folder, and
// such a link is followed by no one's word.
TEST_F(LocateLinks, ASecondNameInAFolderOthersMayChangeCountsAsTheirs) {
  using platform::Writer;
  struct Case {
    const char* what;
    std::uint32_t mode;
    std::string acl;
    bool refused;
    std::vector<Writer> namers;
  };
  const std::string group_entry =
      testing::encode_acl({{platform::AclEntry::Tag::kOwner, 7, 0},
                           {platform::AclEntry::Tag::kOwningGroup, 5, 0},
                           {platform::AclEntry::Tag::kGroup, 7, 60},
                           {platform::AclEntry::Tag::kMask, 7, 0},
                           {platform::AclEntry::Tag::kOthers, 5, 0}});
  const std::vector<Case> cases = {
      {"a folder only its owner may write", 0755, "", false, {}},
      {"a group folder", 02775, "", true, {{Writer::Kind::kGroup, 50, "group 50"}}},
      {"a sticky folder",
       01777,
       "",
       true,
       {{Writer::Kind::kGroup, 50, "group 50"}, {Writer::Kind::kOthers, 0, ""}}},
      {"a folder a group of its ACL may write",
       0775,
       group_entry,
       true,
       {{Writer::Kind::kAclGroup, 60, "group 60"}}},
  };
  for (const Case& c : cases) {
    for (const std::uint32_t owner : {0u, 1000u}) {
      FakeFileSystem box;
      box.add_directory("/fd");
      box.set_owner("/fd", owner);
      box.set_group("/fd", 50);
      box.set_mode("/fd", c.mode);
      if (!c.acl.empty()) box.set_acl("/fd", c.acl);
      // The folder owner's own file, with a further name.
      box.add_file("/fd/outbound.his", "secret");
      box.set_owner("/fd/outbound.his", owner);
      box.set_links("/fd/outbound.his", 2);
      ReadableFile file(box);
      EXPECT_EQ(file.open("/fd/outbound.his", ReadableFile::Accept::kRegularOnly), !c.refused)
          << c.what << ", of " << owner;
      if (c.refused) {
        EXPECT_EQ(file.failure().why, Failure::kSecondName) << c.what;
        EXPECT_EQ(file.failure().writers, c.namers) << c.what;
      }
      // Its one name alone is read.
      box.set_links("/fd/outbound.his", 1);
      EXPECT_TRUE(file.open("/fd/outbound.his", ReadableFile::Accept::kRegularOnly)) << c.what;

      // The owner's link to the owner's file, with a further name.
      box.add_file("/key", "k");
      box.set_owner("/key", owner);
      box.add_link("/fd/out.ans", "/key");
      box.set_owner("/fd/out.ans", owner);
      box.set_links("/fd/out.ans", 2);
      Location where;
      FileFailure f = locate(box, "/fd/out.ans", where);
      EXPECT_EQ(f.why, c.refused ? Failure::kLinkRefused : Failure::kNone) << c.what;
      EXPECT_EQ(f.writers, c.namers) << c.what;
      box.set_links("/fd/out.ans", 1);
      EXPECT_FALSE(locate(box, "/fd/out.ans", where).failed()) << c.what;
    }
  }
}

// Within a run each folder is opened once: a later path under a held
// folder is walked from there, as long as the folder is still where its
// path says; one moved since is looked for anew, as a first walk would.
// The walk of Windows paths, on every host: the fake file system spelling
// its paths as Windows does, each root leading to its "/".
class LocateWindowsPaths : public LocateLinks {
 protected:
  LocateWindowsPaths() { fs.set_syntax(platform::windows_path_syntax()); }
};

TEST_F(LocateWindowsPaths, WalksFromDrivesAndSharesAsThePathSpellsThem) {
  struct Case {
    std::string path;
    Failure why;
    std::string part;  // the part at fault, or the folder the path ends in
  };
  const std::vector<Case> cases = {
      {"C:\\box\\real\\out.ans", Failure::kNone, "C:\\box\\real"},
      {"c:/box\\real/out.ans", Failure::kNone, "c:/box\\real"},
      {"C:box\\real\\out.ans", Failure::kNone, "C:box\\real"},
      {"\\box\\.\\real\\new.ans", Failure::kNone, "\\box\\real"},
      {"\\\\server\\share\\box\\real\\out.ans", Failure::kNone, "\\\\server\\share\\box\\real"},
      {"\\\\?\\C:\\box\\out.ans", Failure::kNone, "\\\\?\\C:\\box"},
      {"C:\\fehlt\\tiefer\\out.ans", Failure::kNotFound, "C:\\fehlt"},
      {"C:fehlt\\out.ans", Failure::kNotFound, "C:fehlt"},
      {"C:\\box\\real\\out.ans\\x", Failure::kNotADirectory, "C:\\box\\real\\out.ans"},
  };
  for (const Case& c : cases) {
    Location where;
    FileFailure failure = locate(fs, c.path, where);
    EXPECT_EQ(failure.why, c.why) << c.path;
    if (failure.failed())
      EXPECT_EQ(failure.part, c.part) << c.path;
    else
      EXPECT_EQ(where.folder_path, c.part) << c.path;
  }
}

TEST_F(LocateWindowsPaths, FollowsLinksWithBackslashes) {
  fs.add_directory("/box/real/deep");
  link("/box/rel", "real\\deep\\..\\out.ans", 1000);
  link("/box/abs", "C:\\box\\real\\out.ans", 1000);
  Location where;
  ASSERT_FALSE(locate(fs, "C:\\box\\rel", where).failed());
  EXPECT_EQ(where.path, "C:\\box\\real\\out.ans");
  EXPECT_EQ(where.status.kind, FileKind::kRegular);
  ASSERT_FALSE(locate(fs, "\\box\\abs", where).failed());
  EXPECT_EQ(where.path, "C:\\box\\real\\out.ans");
  EXPECT_EQ(where.status.kind, FileKind::kRegular);
}

TEST(HeldFolders, ALaterPathStartsInTheHeldFolderUnlessItWasMoved) {
  FakeFileSystem disk;
  for (const char* folder : {"/a", "/a/b", "/a/b/c", "/a/d"}) disk.add_directory(folder);
  disk.add_file("/a/b/c/x", "x");
  disk.add_file("/a/b/c/y", "y");
  disk.add_file("/a/d/z", "z");
  RunFileSystem run(disk);
  Location where;
  ASSERT_FALSE(locate(run, "/a/b/c/x", where).failed());
  const int opened = disk.calls(FakeFileSystem::Step::kOpenFolder);
  EXPECT_EQ(opened, 3);
  ASSERT_FALSE(locate(run, "/a/b/c/y", where).failed());
  EXPECT_EQ(where.path, "/a/b/c/y");
  EXPECT_EQ(where.folder_path, "/a/b/c");
  ASSERT_FALSE(locate(run, "/a/d/z", where).failed());
  EXPECT_EQ(disk.calls(FakeFileSystem::Step::kOpenFolder), opened + 1) << "only /a/d is new";
  // Outside a run nothing is held.
  ASSERT_FALSE(locate(disk, "/a/b/c/y", where).failed());
  EXPECT_EQ(disk.calls(FakeFileSystem::Step::kOpenFolder), opened + 4);

  disk.move("/a/b", "/a/moved");
  EXPECT_EQ(locate(run, "/a/b/c/x", where), (FileFailure{Failure::kNotFound, "/a/b"}));
  // A new folder in its place is the one walked to.
  disk.add_directory("/a/b");
  disk.add_directory("/a/b/c");
  disk.add_file("/a/b/c/x", "new");
  ASSERT_FALSE(locate(run, "/a/b/c/x", where).failed());
  ReadableFile file(run);
  ASSERT_TRUE(file.open("/a/b/c/x", ReadableFile::Accept::kRegularOnly));
  char bytes[4];
  EXPECT_EQ(file.read(bytes, sizeof bytes), 3);
}

// A ".." goes back to the folder above as a first walk would find it: a
// held one moved away meanwhile is not gone back to.
TEST(HeldFolders, ADotDotAfterAHeldFolderGoesWhereAFirstWalkWould) {
  FakeFileSystem disk;
  for (const char* folder : {"/a", "/a/b", "/a/b/c"}) disk.add_directory(folder);
  disk.add_file("/a/b/c/x", "x");
  disk.add_file("/a/b/old", "old");
  RunFileSystem run(disk);
  Location where;
  ASSERT_FALSE(locate(run, "/a/b/c/x", where).failed());
  // /a/b goes away, a new /a/b takes its place, and c moves into it.
  disk.move("/a/b", "/a/gone");
  disk.add_directory("/a/b");
  disk.add_file("/a/b/new", "new");
  disk.move("/a/gone/c", "/a/b/c");
  ASSERT_FALSE(locate(run, "/a/b/c/../new", where).failed());
  EXPECT_EQ(where.status.kind, FileKind::kRegular);
  EXPECT_EQ(where.path, "/a/b/new");
  ASSERT_FALSE(locate(run, "/a/b/c/../old", where).failed());
  EXPECT_EQ(where.status.kind, FileKind::kMissing);
}

}  // namespace
}  // namespace brivalto::files
