// The replacing core against a file system that fails on request.
#include <algorithm>
#include <string>
#include <vector>

#include "fake_file_system.h"
#include "files/replacing_file.h"
#include "gtest/gtest.h"
#include "support.h"

namespace brivalto::files {
namespace {

using platform::Failure;
using platform::FileFailure;
using platform::FileKind;

using testing::FakeFileSystem;
using Step = FakeFileSystem::Step;

// The mailer's files of a run, which no screen may replace.
void never_write(RunFiles& run, const std::vector<std::string>& paths) {
  for (const std::string& path : paths) run.never_write(path, Failure::kScreenIsMailerFile);
}

// A box with an old screen in it.
struct Box {
  Box() {
    fs.add_directory("/box");
    fs.add_file("/box/out.ans", "alt", 0640);
  }
  bool write(const std::string& content, const std::string& path = "/box/out.ans") {
    RunFiles file_run(fs);
    ReplacingFile file(file_run);
    if (!file.open(path)) {
      failure = file.failure();
      return false;
    }
    file.write(content);
    bool ok = file.commit();
    failure = file.failure();
    return ok;
  }
  FakeFileSystem fs;
  FileFailure failure;
};

const std::string kTemporary = "/box/.out.ans.010101010101010101010101.tmp";

TEST(ReplacingFileCore, SyncsTheScreenBeforeItsRenameAndTheFolderAfter) {
  for (bool existing : {true, false}) {
    Box box;
    if (!existing) box.fs.remove("/box/out.ans");
    ASSERT_TRUE(box.write("neu"));
    EXPECT_EQ(box.fs.content("/box/out.ans"), "neu");
    std::vector<std::string> journal = box.fs.journal();
    if (!existing) journal.erase(journal.begin());  // the removal above
    const std::vector<std::string> expected = {"create " + kTemporary + " (held)",
                                               "write " + kTemporary,
                                               "sync " + kTemporary,
                                               "rename " + kTemporary + " /box/out.ans (held)",
                                               "close /box/out.ans",
                                               "sync-dir /box"};
    EXPECT_EQ(journal, expected) << "existing " << existing;
    EXPECT_EQ(box.fs.termination_holds(), 0);
  }
}

TEST(ReplacingFileCore, KeepsTheModeOfTheScreenItReplaces) {
  Box box;
  ASSERT_TRUE(box.write("neu"));
  EXPECT_EQ(box.fs.mode("/box/out.ans"), 0640u);
}

// A failed step anywhere leaves the old screen and no temporary file, and
// its reason is the one reported.
TEST(ReplacingFileCore, EveryFailedStepKeepsTheOldScreen) {
  struct Case {
    Step step;
    int nth;
    Failure why;
    std::string content;
    std::size_t piece = 2000;  // handed over this many bytes at a time
  };
  const std::string large(3 * 65536 + 100, 'x');
  std::string gathered;
  for (int i = 0; i < 20000; ++i) gathered += "row " + std::to_string(i) + "\r\n";
  const Case cases[] = {
      {Step::kWrite, 1, Failure::kDiskFull, "neu"},
      {Step::kWrite, 1, Failure::kFileTooLarge, large, large.size()},  // one large piece
      {Step::kWrite, 2, Failure::kFileTooLarge, "kopf" + large, large.size()},
      {Step::kWrite, 2, Failure::kIoError, gathered},   // in the middle of many rows
      {Step::kWrite, 4, Failure::kDiskFull, gathered},  // the last, written out by commit
      {Step::kSync, 1, Failure::kIoError, "neu"},
      {Step::kReplace, 1, Failure::kAccessDenied, "neu"},
      {Step::kReplace, 1, Failure::kReadOnlyFileSystem, "neu"},
      {Step::kCreate, 1, Failure::kDiskFull, "neu"},
  };
  for (const Case& c : cases) {
    Box box;
    box.fs.fail(c.step, c.nth, c.why);
    RunFiles file_run(box.fs);
    ReplacingFile file(file_run);
    bool ok = file.open("/box/out.ans");
    if (ok) {
      // Rows handed over one at a time, as the screen writer does.
      for (std::size_t at = 0; at < c.content.size(); at += c.piece)
        file.write(std::string_view(c.content).substr(at, c.piece));
      ok = file.commit();
    }
    const std::string label = "step " + std::to_string(static_cast<int>(c.step)) + " #" +
                              std::to_string(c.nth) + " of " + std::to_string(c.content.size());
    EXPECT_FALSE(ok) << label;
    EXPECT_EQ(file.failure().why, c.why) << label;
    EXPECT_TRUE(box.fs.content("/box/out.ans") == "alt") << label;
    EXPECT_EQ(box.fs.names("/box"), std::vector<std::string>{"out.ans"}) << label;
  }
}

// After a failed write nothing more is written, and the first reason is
// the one reported, whatever a later write would have said.
TEST(ReplacingFileCore, TheFirstFailedWriteEndsTheWriting) {
  Box box;
  box.fs.fail(Step::kWrite, 1, Failure::kDiskFull);
  box.fs.fail(Step::kWrite, 2, Failure::kIoError);
  RunFiles file_run(box.fs);
  ReplacingFile file(file_run);
  ASSERT_TRUE(file.open("/box/out.ans"));
  const std::string piece(1 << 14, 'x');  // written as it is, not gathered
  for (int i = 0; i < 3; ++i) file.write(piece);
  EXPECT_FALSE(file.commit());
  EXPECT_EQ(file.failure().why, Failure::kDiskFull);
  EXPECT_EQ(box.fs.content("/box/out.ans"), "alt");
}

TEST(ReplacingFileCore, AFolderWhereNothingMayBeMadeIsNamedInFull) {
  Box box;
  box.fs.add_directory("/box/locked");
  box.fs.deny_create_in("/box/locked");
  // Relative to the current folder, which the fake has at "/".
  for (const char* path : {"box/locked/out.ans", "/box/locked/out.ans"}) {
    RunFiles file_run(box.fs);
    ReplacingFile file(file_run);
    EXPECT_FALSE(file.open(path)) << path;
    EXPECT_EQ(file.failure(), (FileFailure{Failure::kDirectoryAccessDenied, "/box/locked"}))
        << path;
  }
}

TEST(ReplacingFileCore, WritesLargeAndSmallPiecesInOrder) {
  Box box;
  RunFiles file_run(box.fs);
  ReplacingFile file(file_run);
  ASSERT_TRUE(file.open("/box/out.ans"));
  std::string expected;
  // Around both sizes that decide between gathering and writing at once.
  for (std::size_t size : {10u, 70000u, 8192u, 5u, 8191u, 65536u, 1u, 200000u, 8191u, 8192u, 3u}) {
    std::string piece(size, static_cast<char>('a' + size % 26));
    file.write(piece);
    expected += piece;
  }
  ASSERT_TRUE(file.commit());
  EXPECT_EQ(box.fs.content("/box/out.ans"), expected);
}

TEST(ReplacingFileCore, DestroyedWithoutCommitOrTerminatedLeavesTheOldScreen) {
  for (bool terminated : {false, true}) {
    Box box;
    {
      RunFiles file_run(box.fs);
      ReplacingFile file(file_run);
      ASSERT_TRUE(file.open("/box/out.ans"));
      file.write("halb");
      ASSERT_TRUE(box.fs.exists(kTemporary));
      if (terminated) {
        box.fs.terminate();
        EXPECT_EQ(box.fs.names("/box"), std::vector<std::string>{"out.ans"});
      }
    }
    EXPECT_EQ(box.fs.content("/box/out.ans"), "alt");
    EXPECT_EQ(box.fs.names("/box"), std::vector<std::string>{"out.ans"});
  }
}

TEST(ReplacingFileCore, CollidingTemporaryNamesAreTriedAgain) {
  Box box;
  const std::string taken = "/box/.out.ans.070707070707070707070707.tmp";
  box.fs.add_file(taken, "someone else's");
  box.fs.claim(taken);
  box.fs.next_random({0x07, 0x07, 0x08});
  ASSERT_TRUE(box.write("neu"));
  EXPECT_EQ(box.fs.content("/box/out.ans"), "neu");
  EXPECT_EQ(box.fs.content(taken), "someone else's");
  EXPECT_EQ(box.fs.names("/box"),
            (std::vector<std::string>{".out.ans.070707070707070707070707.tmp", "out.ans"}));

  // Names that collide every time end the attempt, with nothing written.
  Box unlucky;
  unlucky.fs.add_file(taken, "");
  unlucky.fs.claim(taken);
  unlucky.fs.next_random(std::vector<unsigned char>(16, 0x07));
  EXPECT_FALSE(unlucky.write("neu"));
  EXPECT_EQ(unlucky.failure.why, Failure::kOther);
  EXPECT_EQ(unlucky.fs.content("/box/out.ans"), "alt");
}

TEST(ReplacingFileCore, LeftoversOfKilledRunsGoWhateverTheirHexDigits) {
  Box box;
  std::vector<std::string> kept;
  for (const auto& [name, leftover, what] : testing::leftover_names("out.ans")) {
    box.fs.add_file("/box/" + name, "");
    if (!leftover) kept.push_back(name);
  }
  // A live run's, claimed.
  const std::string live = testing::temporary_name("out.ans", "ffffffffffffffffffff0000");
  box.fs.add_file("/box/" + live, "");
  box.fs.claim("/box/" + live);
  kept.push_back(live);
  for (char d : std::string("0123456789abcdef"))
    box.fs.add_file("/box/" + testing::temporary_name("out.ans", std::string(24, d)), "");
  ASSERT_TRUE(box.write("neu"));
  kept.push_back("out.ans");
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(box.fs.names("/box"), kept);
}

// In a sticky folder the kernel lets a file be removed only by its owner
// and the folder's: a leftover of a third account stays, whoever runs.
TEST(ReplacingFileCore, InAStickyFolderOnlyLeftoversTheScreensOwnerMayRemoveGo) {
  for (bool sticky : {true, false}) {
    Box box;
    box.fs.set_owner("/box", 0);
    box.fs.set_mode("/box", sticky ? 01777 : 0777);
    box.fs.set_owner("/box/out.ans", 2000);
    const std::vector<std::pair<std::uint32_t, char>> leftovers = {
        {1000, '1'}, {0, '2'}, {2000, '3'}, {3000, '4'}};
    for (const auto& [owner, digit] : leftovers) {
      const std::string path = "/box/" + testing::temporary_name("out.ans", std::string(24, digit));
      box.fs.add_file(path, "");
      box.fs.set_owner(path, owner);
    }
    ASSERT_TRUE(box.write("neu"));
    std::vector<std::string> kept = {"out.ans"};
    if (sticky) kept.push_back(testing::temporary_name("out.ans", std::string(24, '4')));
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(box.fs.names("/box"), kept) << (sticky ? "sticky" : "not sticky");
  }
}

TEST(ReplacingFileCore, FilesOfOneRunShareTheListingOfTheirDirectory) {
  // Two screens in /box, then one elsewhere, then /box again: each
  // directory is listed when the one before was another, and the leftovers
  // of every screen go, those of the second one with the first's listing.
  Box box;
  box.fs.add_directory("/other");
  const std::string hex(24, 'a');
  for (const std::string& leftover : {"/box/" + testing::temporary_name("out.ans", hex),
                                      "/box/" + testing::temporary_name("in.ans", hex),
                                      "/other/" + testing::temporary_name("in.ans", hex)})
    box.fs.add_file(leftover, "");
  RunFiles run(box.fs);
  for (const char* path : {"/box/out.ans", "/box/in.ans", "/other/in.ans", "/box/in.ans"}) {
    ReplacingFile file(run);
    ASSERT_TRUE(file.open(path)) << path;
    file.write("neu");
    ASSERT_TRUE(file.commit()) << path;
    EXPECT_EQ(box.fs.content(path), "neu");
  }
  EXPECT_EQ(box.fs.listings(), 3);
  EXPECT_EQ(box.fs.names("/box"), (std::vector<std::string>{"in.ans", "out.ans"}));
  EXPECT_EQ(box.fs.names("/other"), std::vector<std::string>{"in.ans"});

  // Each run lists the directory anew.
  Box alone;
  ASSERT_TRUE(alone.write("neu"));
  ASSERT_TRUE(alone.write("neu"));
  EXPECT_EQ(alone.fs.listings(), 2);
}

TEST(ReplacingFileCore, ScreenHeldByAnotherProgramIsWaitedForAWhile) {
  Box box;
  box.fs.hold_open("/box/out.ans", 450);
  ASSERT_TRUE(box.write("neu"));
  EXPECT_EQ(box.fs.content("/box/out.ans"), "neu");
  EXPECT_GE(box.fs.paused_milliseconds(), 450);

  Box held;
  held.fs.hold_open("/box/out.ans", 60000);
  EXPECT_FALSE(held.write("neu"));
  EXPECT_EQ(held.failure.why, Failure::kInUse);
  // About a second, then given up.
  EXPECT_GE(held.fs.paused_milliseconds(), 900);
  EXPECT_LE(held.fs.paused_milliseconds(), 1000);
  EXPECT_EQ(held.fs.content("/box/out.ans"), "alt");
  EXPECT_EQ(held.fs.names("/box"), std::vector<std::string>{"out.ans"});
}

TEST(ReplacingFileCore, RefusedPathsWriteNothing) {
  struct Case {
    std::string path;
    FileFailure failure;
  };
  FakeFileSystem fs;
  fs.add_directory("/box");
  fs.add_directory("/box/sub");
  fs.add_directory("/box/locked");
  fs.deny_create_in("/box/locked");
  fs.add_file("/box/fd/outbound.his", "history");
  fs.add_directory("/box/fd");
  fs.add_file("/box/fd/outbound.his", "history");
  fs.add_file("/box/datei", "x");
  fs.add_file("/box/ro.ans", "alt");
  fs.set_read_only("/box/ro.ans");
  fs.add_link("/box/his-link.ans", "fd/outbound.his");
  fs.add_link("/box/loop.ans", "loop.ans");
  fs.add_special("/box/fifo", FileKind::kFifo, false);
  const std::vector<std::string> mailer = {"/box/fd/outbound.his", "/box/fd/inbound.his"};
  // Refused before any step is taken: the journal stays as it was. The
  // rules every file system shares are in replacing_rules_test.cc.
  const Case cases[] = {
      {"/box/locked/out.ans", {Failure::kDirectoryAccessDenied, "/box/locked"}},
      {"/box/ro.ans", {Failure::kAccessDenied, {}}},
      {"/box/fd/outbound.his", {Failure::kScreenIsMailerFile, {}}},
      {"/box/his-link.ans", {Failure::kScreenIsMailerFile, {}}},
      {"/box/loop.ans", {Failure::kLinkLoop, {}}},
      {"/box/fifo", {Failure::kFifoWithoutReader, {}}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> before = fs.journal();
    RunFiles file_run(fs);
    never_write(file_run, mailer);
    ReplacingFile file(file_run);
    EXPECT_FALSE(file.open(c.path)) << c.path;
    EXPECT_EQ(file.failure(), c.failure) << c.path;
    EXPECT_EQ(fs.journal(), before) << c.path;
  }
  EXPECT_EQ(fs.content("/box/fd/outbound.his"), "history");
  EXPECT_EQ(fs.content("/box/ro.ans"), "alt");
}

TEST(ReplacingFileCore, LinksAreKeptAndDevicesWrittenDirectly) {
  FakeFileSystem fs;
  fs.add_directory("/box");
  fs.add_directory("/box/real");
  fs.add_file("/box/real/out.ans", "alt");
  fs.add_link("/box/out.ans", "real/out.ans");
  fs.add_special("/box/null", FileKind::kDevice);
  fs.add_special("/box/fifo", FileKind::kFifo, true);
  for (const char* path : {"/box/out.ans", "/box/null", "/box/fifo"}) {
    RunFiles file_run(fs);
    ReplacingFile file(file_run);
    ASSERT_TRUE(file.open(path)) << path;
    file.write("neu");
    ASSERT_TRUE(file.commit()) << path;
  }
  EXPECT_EQ(fs.content("/box/real/out.ans"), "neu");
  // The link is still the link it was, pointing where it pointed.
  EXPECT_EQ(fs.link("/box/out.ans"), "real/out.ans");
  EXPECT_EQ(fs.content("/box/null"), "neu");
  EXPECT_EQ(fs.content("/box/fifo"), "neu");
  EXPECT_EQ(fs.names("/box"), (std::vector<std::string>{"fifo", "null", "out.ans", "real"}));
  EXPECT_EQ(fs.names("/box/real"), std::vector<std::string>{"out.ans"});
}

// Another program renames the screen's folder, or swaps it for a link to
// another folder, between two steps of the run: every later step still
// works in the folder that was opened, and nothing is left anywhere.
TEST(ReplacingFileCore, AFolderMovedOrSwappedBetweenStepsKeepsEveryStepInIt) {
  for (Step step : {Step::kCreate, Step::kSync, Step::kReplace}) {
    for (bool swapped : {false, true}) {
      Box box;
      box.fs.add_directory("/elsewhere");
      box.fs.add_file("/elsewhere/out.ans", "fremd");
      box.fs.before(step, 1, [&] {
        box.fs.move("/box", "/moved");
        if (swapped) box.fs.add_link("/box", "/elsewhere");
      });
      ASSERT_TRUE(box.write("neu")) << static_cast<int>(step) << swapped;
      EXPECT_EQ(box.fs.content("/moved/out.ans"), "neu");
      EXPECT_EQ(box.fs.content("/elsewhere/out.ans"), "fremd");
      EXPECT_EQ(box.fs.names("/moved"), std::vector<std::string>{"out.ans"});
      EXPECT_EQ(box.fs.names("/elsewhere"), std::vector<std::string>{"out.ans"});
    }
  }
}

TEST(ReplacingFileCore, TheConfigurationAndTheMailersFilesAreRefusedWithTheirOwnReasons) {
  Box box;
  box.fs.add_file("/box/brivalto.cfg", "pfad /box/\r\n");
  box.fs.add_file("/box/outbound.his", "history");
  box.fs.add_link("/box/cfg-link.ans", "brivalto.cfg");
  RunFiles run(box.fs);
  run.never_write("/box/outbound.his", Failure::kScreenIsMailerFile);
  run.never_write("/box/inbound.his", Failure::kScreenIsMailerFile);  // not there yet
  run.never_write("/box/brivalto.cfg", Failure::kScreenIsConfiguration);
  struct Case {
    std::string path;
    Failure why;
  };
  for (const Case& c : {Case{"/box/brivalto.cfg", Failure::kScreenIsConfiguration},
                        Case{"/box/cfg-link.ans", Failure::kScreenIsConfiguration},
                        Case{"/box/outbound.his", Failure::kScreenIsMailerFile},
                        Case{"/box/inbound.his", Failure::kScreenIsMailerFile}}) {
    ReplacingFile file(run);
    EXPECT_FALSE(file.open(c.path)) << c.path;
    EXPECT_EQ(file.failure().why, c.why) << c.path;
  }
  ReplacingFile other(run);
  EXPECT_TRUE(other.open("/box/in.ans"));
  EXPECT_EQ(box.fs.content("/box/brivalto.cfg"), "pfad /box/\r\n");
}

}  // namespace
}  // namespace brivalto::files
