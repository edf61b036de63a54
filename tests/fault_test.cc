// Faults made real on the built executable: each run must say what went
// wrong, end with the right status and lose nothing.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "gtest/gtest.h"
#include "process_support.h"
#include "support.h"

namespace brivalto {
namespace {

using testing::exists;
using testing::list_dir;
using testing::read_file;
using testing::run_tool;
using testing::sample_calls;
using testing::write_file;

// The literal is split after \x99 because a hex escape takes every hex digit that follows, and the
// f of "ffne" is one. Joined up, the escape would no longer fit a char.
const std::string kOpen = "      \x99" "ffne:    ";
const std::string kClose = "      Schlie\xe1" "e: ";

// A mailbox whose screens were written once, with everything recorded so
// that a later run can be checked for losses.
class FaultTest : public ::testing::Test {
 protected:
  FaultTest() : box_(dir_) {
    // Forty incoming calls make the incoming screen longer than the outgoing one, which
    // WriteFailingPartWay needs to place its size limit between the two.
    write_file(box_.inbound_his, encode_calls(sample_calls(40)));
    EXPECT_EQ(run_tool({"-c", box_.config}).status, 0);
    snapshot();
  }

  // Takes the state that expect_nothing_lost compares with. A test that changes a history or adds
  // a file on purpose must renew the matching member afterwards, or its own change counts as a
  // loss.
  void snapshot() {
    old_out_ = read_file(box_.outbound_screen);
    old_in_ = read_file(box_.inbound_screen);
    old_out_his_ = read_file(box_.outbound_his);
    old_in_his_ = read_file(box_.inbound_his);
    old_out_inode_ = inode(box_.outbound_screen);
    old_in_inode_ = inode(box_.inbound_screen);
    root_names_ = list_dir(dir_.path());
  }

  // The working directory is the test's own folder, so a stray file written under a relative name
  // shows up in the listing compared with root_names_.
  testing::ProcessResult run(long file_size_limit = -1, bool ignore_sigxfsz = true) {
    return run_tool({"-c", box_.config}, {.cwd = dir_.path(),
                                          .file_size_limit = file_size_limit,
                                          .ignore_sigxfsz = ignore_sigxfsz});
  }

  // Nothing lost, nothing left over: screens as `out_changed`/`in_changed`
  // say, the mailer's files untouched, no temporary file anywhere.
  void expect_nothing_lost(bool out_changed = false, bool in_changed = false) {
    // A screen that was written again arrives as a new file by rename.
    EXPECT_EQ(inode(box_.outbound_screen) != old_out_inode_, out_changed);
    // The old screen still exists while its replacement is being written, so the two cannot share
    // an inode number. A differing number therefore proves a rewrite even when the text is the
    // same.
    EXPECT_EQ(inode(box_.inbound_screen) != old_in_inode_, in_changed);
    if (!out_changed) {
      EXPECT_EQ(read_file(box_.outbound_screen), old_out_);
    }
    if (!in_changed) {
      EXPECT_EQ(read_file(box_.inbound_screen), old_in_);
    }
    // Some tests remove a history or put a directory in its place; there is then no text to
    // compare.
    if (std::filesystem::is_regular_file(box_.outbound_his)) {
      EXPECT_EQ(read_file(box_.outbound_his), old_out_his_);
    }
    if (std::filesystem::is_regular_file(box_.inbound_his)) {
      EXPECT_EQ(read_file(box_.inbound_his), old_in_his_);
    }
    EXPECT_EQ(list_dir(dir_.path()), root_names_);
    // A history may be missing here on purpose, so names are checked against the two allowed ones
    // instead of a fixed list.
    for (const std::string& name : list_dir(box_.mailer))
      EXPECT_TRUE(name == "outbound.his" || name == "inbound.his") << name;
  }

  // Follows links, and gives 0 for a path that cannot be examined, so a screen that vanished
  // counts as changed.
  static ino_t inode(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  }

  // The size is tested first because the unsigned subtraction would wrap for a short text and make
  // substr throw. With n = 3, "abcde" gives "cde" and "ab" comes back whole.
  static std::string tail(const std::string& text, std::size_t n) {
    return text.size() < n ? text : text.substr(text.size() - n);
  }

  // Must stay declared before box_, which is constructed from it; members are initialised in order
  // of declaration.
  testing::TempDir dir_;
  testing::Mailbox box_;
  std::string old_out_, old_in_, old_out_his_, old_in_his_;
  ino_t old_out_inode_ = 0, old_in_inode_ = 0;
  std::vector<std::string> root_names_;
};

TEST_F(FaultTest, MissingOrDirectoryHistoryFile) {
  // The first pass has no file at the path, the second a directory. The unlink or rmdir that finds
  // nothing in a given pass fails harmlessly, so its result is ignored.
  for (bool make_directory : {false, true}) {
    ::unlink(box_.outbound_his.c_str());
    if (make_directory) ::mkdir(box_.outbound_his.c_str(), 0755);
    testing::ProcessResult r = run();
    EXPECT_EQ(r.status, 3);
    std::string expected = "\r\n   Erzeuge Outbound-Statistik\r\n" + kOpen + box_.outbound_his +
                           "\r\n!!! Kann Datei " + box_.outbound_his + " nicht \x94" "ffnen\r\n";
    // Comparing the end of the output also proves that nothing is printed after the error.
    EXPECT_EQ(tail(r.out, expected.size()), expected);
    expect_nothing_lost();
    ::rmdir(box_.outbound_his.c_str());
  }
}

TEST_F(FaultTest, MissingIncomingHistoryStopsAfterTheOutgoingScreen) {
  ::unlink(box_.inbound_his.c_str());
  write_file(box_.outbound_his, encode_calls(sample_calls(6)));
  old_out_his_ = read_file(box_.outbound_his);
  testing::ProcessResult r = run();
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out.find("Fertig"), std::string::npos);
  EXPECT_NE(r.out.find("!!! Kann Datei " + box_.inbound_his + " nicht"), std::string::npos);
  // The outgoing screen is finished before the incoming history is opened, so it is replaced
  // although the run ends with 3.
  expect_nothing_lost(/*out_changed=*/true, /*in_changed=*/false);
}

TEST_F(FaultTest, ScreenThatCannotBeCreated) {
  ASSERT_EQ(::symlink(box_.inbound_his.c_str(), (dir_ / "his-link.ans").c_str()), 0);
  // The link just made is a new name in the folder and has to belong to the baseline.
  root_names_ = list_dir(dir_.path());
  // The last three would overwrite an input if they were accepted, and only the first of them is
  // spelled like the history's own path. The spelling through ".." relies on box_.mailer ending in
  // a slash and its folder being called fd.
  const std::string screens[] = {
      dir_ / "fehlt/out.ans",              // missing directory
      box_.config + "/out.ans",             // under a regular file
      dir_.path(),                          // a directory
      box_.inbound_his,                     // the mailer's file
      box_.mailer + "../fd/outbound.his",   // the same, spelled otherwise
      dir_ / "his-link.ans",                // the same, through a link
  };
  for (const std::string& screen : screens) {
    box_.configure("outbound " + screen + "\r\n");
    testing::ProcessResult r = run();
    EXPECT_EQ(r.status, 3) << screen;
    // The history is already open when the screen fails, so its closing line follows the error.
    // That line has no indent here, which is why kClose is not used.
    std::string expected = kOpen + box_.outbound_his + "\r\n" + kOpen + screen +
                           "\r\n!!! Kann Datei " + screen + " nicht \x94" "ffnen\r\n"
                           "Schlie\xe1" "e: " + box_.outbound_his + "\r\n";
    EXPECT_EQ(tail(r.out, expected.size()), expected) << screen;
    expect_nothing_lost();
  }
}

TEST_F(FaultTest, WriteFailingPartWay) {
  // The outgoing screen needs about 3 kB, the incoming one (40 calls) more.
  struct Case {
    const char* what;
    long limit;
    // The default action of SIGXFSZ ends the process, so with false the run reaches status 3 only
    // if it deals with the signal itself.
    bool caller_ignores_sigxfsz;
    std::string failed_screen;
    bool out_changed;
  };
  write_file(box_.outbound_his, encode_calls(sample_calls(1)));
  old_out_his_ = read_file(box_.outbound_his);
  // A limit of 1000 bytes cuts off the outgoing screen of about 3 kB. A limit of 4000 lets that
  // one through and stops the incoming screen, so only the second case expects a changed outgoing
  // screen.
  const Case cases[] = {
      {"outgoing run", 1000, true, box_.outbound_screen, false},
      {"incoming run", 4000, true, box_.inbound_screen, true},
      {"signal left at its default", 1000, false, box_.outbound_screen, false},
  };
  for (const Case& c : cases) {
    testing::ProcessResult r = run(c.limit, c.caller_ignores_sigxfsz);
    EXPECT_EQ(r.status, 3) << c.what;
    std::string expected = kClose + c.failed_screen +
                           "\r\n!!! Fehler beim Schreiben der Datei " + c.failed_screen + "\r\n";
    EXPECT_EQ(tail(r.out, expected.size()), expected) << c.what;
    expect_nothing_lost(c.out_changed, false);
    // The second case replaces the outgoing screen; without a new baseline the third would be
    // compared with the inode from before it.
    snapshot();
  }
}

TEST_F(FaultTest, ClosedStandardOutputDoesNotStopTheRun) {
  write_file(box_.outbound_his, encode_calls(sample_calls(7)));
  old_out_his_ = read_file(box_.outbound_his);
  testing::ProcessResult r = run_tool({"-c", box_.config}, {.cwd = dir_.path(), .close_stdout = true});
  EXPECT_EQ(r.status, 0);
  expect_nothing_lost(/*out_changed=*/true, /*in_changed=*/true);
}

TEST_F(FaultTest, DeviceFull) {
  // Every write to this Linux device fails with "no space left", which gives a full disk without
  // filling one.
  if (!exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  box_.configure("inbound /dev/full\r\n");
  testing::ProcessResult r = run();
  EXPECT_EQ(r.status, 3);
  const std::string expected = kClose + "/dev/full\r\n!!! Fehler beim Schreiben der Datei /dev/full\r\n";
  EXPECT_EQ(tail(r.out, expected.size()), expected);
  // Only the incoming screen was redirected to the device, so the outgoing one is written as usual
  // and the old incoming file stays untouched.
  expect_nothing_lost(/*out_changed=*/true);
}

TEST_F(FaultTest, SymlinkedScreenKeepsTheLink) {
  std::filesystem::create_directory(dir_ / "real");
  // The old text differs from any real screen, so finding old_out_ here later proves that the run
  // wrote through the link. The history is unchanged, hence the same screen is expected.
  write_file(dir_ / "real/out.ans", "alt");
  ::unlink(box_.outbound_screen.c_str());
  ASSERT_EQ(::symlink("real/out.ans", box_.outbound_screen.c_str()), 0);
  testing::ProcessResult r = run();
  EXPECT_EQ(r.status, 0);
  struct stat st;
  // lstat looks at the link itself, where stat would report the file behind it.
  ASSERT_EQ(::lstat(box_.outbound_screen.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(read_file(dir_ / "real/out.ans"), old_out_);
  EXPECT_EQ(list_dir(dir_ / "real"), std::vector<std::string>{"out.ans"});
}

TEST_F(FaultTest, UnreadableConfiguration) {
  // A directory, a path below a regular file and a missing file must all give the same message and
  // status 1, not the 3 of the other faults.
  const std::string configs[] = {dir_.path(), box_.config + "/x.cfg", dir_ / "fehlt.cfg"};
  for (const std::string& config : configs) {
    testing::ProcessResult r = run_tool({"-c", config}, {.cwd = dir_.path()});
    EXPECT_EQ(r.status, 1) << config;
    const std::string expected = "Starte...\r\n\r\n!!! Fehler beim \x99" "ffnen der Konfigurationsdatei:\r\n    " +
                                 config + "\r\n\r\nKonfigurations-Fehler - beendet";
    EXPECT_EQ(tail(r.out, expected.size()), expected);
    expect_nothing_lost();
  }
}

}  // namespace
}  // namespace brivalto
