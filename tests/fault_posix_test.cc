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

// The literal is split after \xe1 because a hex escape swallows every hex digit that follows it,
// and the "e" of the next letter would otherwise become part of the byte.
const std::string kClose =
    "      Schlie\xe1"
    "e: ";

// The line on standard error that gives the reason.
std::string reason(const std::string& words) { return "   Grund: " + words + "\r\n"; }
const std::string kNotFound = reason("Datei nicht gefunden");
const std::string kIsDirectory = reason("Das ist ein Verzeichnis, keine Datei");
const std::string kFileTooLarge = reason(
    "Gr\x94\xe1"
    "engrenze f\x81"
    "r Dateien dieses Prozesses erreicht (ulimit -f)");
// Names the path component at fault: for a configuration given as "<config>/x.cfg" the expected
// reason ends with "<config>", not with the whole path.
std::string not_a_directory(const std::string& part) {
  return reason("Ein Teil des Pfads ist eine Datei, kein Verzeichnis: " + part);
}

// A mailbox whose screens were written once, with everything recorded so
// that a later run can be checked for losses.
class FaultTest : public ::testing::Test {
 protected:
  FaultTest() : box_(dir_) {
    // The 40 calls give the incoming screen more text than the outgoing one, which
    // WriteFailingPartWay relies on for its size limits.
    write_file(box_.inbound_his, encode_calls(sample_calls(40)));
    EXPECT_EQ(run_tool({"-c", box_.config}).status, 0);
    // Must follow the run, since the baseline is the pair of screens that run wrote.
    snapshot();
  }

  void snapshot() {
    old_out_ = read_file(box_.outbound_screen);
    old_in_ = read_file(box_.inbound_screen);
    old_out_his_ = read_file(box_.outbound_his);
    old_in_his_ = read_file(box_.inbound_his);
    // The inode is kept besides the content because a screen rewritten with identical bytes
    // differs in nothing else recorded here.
    old_out_inode_ = inode(box_.outbound_screen);
    old_in_inode_ = inode(box_.inbound_screen);
    root_names_ = list_dir(dir_.path());
  }

  testing::ProcessResult run(long file_size_limit = -1, bool ignore_sigxfsz = true) {
    return run_tool(
        {"-c", box_.config},
        {.cwd = dir_.path(), .file_size_limit = file_size_limit, .ignore_sigxfsz = ignore_sigxfsz});
  }

  // Nothing lost, nothing left over: screens as `out_changed`/`in_changed`
  // say, the mailer's files untouched, no temporary file anywhere.
  void expect_nothing_lost(bool out_changed = false, bool in_changed = false) {
    // A screen that was written again arrives as a new file by rename.
    EXPECT_EQ(inode(box_.outbound_screen) != old_out_inode_, out_changed);
    // Comparing the inequality with the flag checks both directions: an unexpected replacement
    // fails, and so does an expected one that did not happen.
    EXPECT_EQ(inode(box_.inbound_screen) != old_in_inode_, in_changed);
    if (!out_changed) {
      EXPECT_EQ(read_file(box_.outbound_screen), old_out_);
    }
    // The old content is compared only for a screen that should be untouched; a replaced one is
    // checked by its inode alone, so a test that cares about the new text must look itself.
    if (!in_changed) {
      EXPECT_EQ(read_file(box_.inbound_screen), old_in_);
    }
    // Some tests delete a history file or put a FIFO in its place. Opening a FIFO that has no
    // writer would block the test, so content is compared for regular files only.
    if (std::filesystem::is_regular_file(box_.outbound_his)) {
      EXPECT_EQ(read_file(box_.outbound_his), old_out_his_);
    }
    if (std::filesystem::is_regular_file(box_.inbound_his)) {
      EXPECT_EQ(read_file(box_.inbound_his), old_in_his_);
    }
    // Catches leftovers beside the screens. A test that adds its own entries to this folder has to
    // refresh root_names_ first, or its own files count as leftovers.
    EXPECT_EQ(list_dir(dir_.path()), root_names_);
    for (const std::string& name : list_dir(box_.mailer))
      EXPECT_TRUE(name == "outbound.his" || name == "inbound.his") << name;
  }

  // Follows symbolic links, as stat does. A file that cannot be looked at yields 0, so a screen
  // that vanished differs from its recorded inode and shows up as changed.
  static ino_t inode(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  }

  // Text shorter than n is returned whole: with 5 bytes and n = 8 the unsigned subtraction would
  // wrap and substr would throw, whereas this way the comparison fails and prints the text.
  static std::string tail(const std::string& text, std::size_t n) {
    return text.size() < n ? text : text.substr(text.size() - n);
  }

  // Declared before box_ because members are constructed in this order and box_ is built from the
  // folder.
  testing::TempDir dir_;
  testing::Mailbox box_;
  std::string old_out_, old_in_, old_out_his_, old_in_his_;
  ino_t old_out_inode_ = 0, old_in_inode_ = 0;
  std::vector<std::string> root_names_;
};

TEST_F(FaultTest, HistoryFileThatIsAPipe) {
  ::unlink(box_.outbound_his.c_str());
  // The unlink above has to come first, as mkfifo fails on a name that exists.
  ASSERT_EQ(::mkfifo(box_.outbound_his.c_str(), 0644), 0);
  testing::ProcessResult r = run();
  EXPECT_EQ(r.status, 3);
  EXPECT_TRUE(r.out.ends_with("!!! Kann Datei " + box_.outbound_his +
                              " nicht \x94"
                              "ffnen\r\n"));
  EXPECT_EQ(r.err, reason("Keine gew\x94"
                          "hnliche Datei, sondern ein Ger\x84"
                          "t, eine Pipe oder "
                          "ein Socket"));
  expect_nothing_lost();
}

TEST_F(FaultTest, MissingIncomingHistoryStopsAfterTheOutgoingScreen) {
  ::unlink(box_.inbound_his.c_str());
  write_file(box_.outbound_his, encode_calls(sample_calls(6)));
  // The baseline from the constructor no longer matches the six calls just written, so it is read
  // again before the run.
  old_out_his_ = read_file(box_.outbound_his);
  testing::ProcessResult r = run();
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out.find("Fertig"), std::string::npos);
  EXPECT_NE(r.out.find("!!! Kann Datei " + box_.inbound_his + " nicht"), std::string::npos);
  EXPECT_EQ(r.err, kNotFound);
  // The outgoing screen is finished before the incoming history is opened, so it is replaced
  // although the run ends with status 3.
  expect_nothing_lost(/*out_changed=*/true, /*in_changed=*/false);
}

TEST_F(FaultTest, PermissionDenied) {
  // As root the tool runs as nobody, which may read everything here but
  // write only where a case allows it.
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
  // A run as nobody needs search permission on every folder above the mailbox; without it the
  // cases would fail for a reason they do not test.
  if (::geteuid() == 0 && !testing::reachable_by_others(dir_.path()))
    GTEST_SKIP() << "user nobody cannot reach " << dir_.path()
                 << ": a folder above it is closed to others (set TMPDIR elsewhere)";
  // The expected reasons name the folder with symbolic links resolved, which can differ from
  // dir_.path() when the temporary folder is reached through a link.
  const std::string directory = std::filesystem::canonical(dir_.path()).string();
  const std::string new_screen = dir_ / "neu.ans";
  // The configuration lies where only root may change it: the cases open
  // the screens' folder to everyone, and a configuration there is refused.
  testing::TempDir settings;
  ASSERT_EQ(::chmod(settings.path().c_str(), 0755), 0);
  const std::string config = settings / "brivalto.cfg";
  struct Case {
    const char* what;
    std::string screen;
    std::string changed;  // the file whose mode the case changes
    mode_t mode;
    mode_t directory_mode;
    std::string failed;  // the file named on standard output
    std::string why;
  };
  // A screen is replaced by a new file, so the third case fails on its folder although the screen
  // itself is writable. The second is the reverse: the folder would permit a replacement, yet the
  // read-only screen is still refused. In the last case the screen does not exist and cannot be
  // given a mode, so box_.config stands in; the run reads a copy of it.
  const Case cases[] = {
      {"history file not readable", box_.outbound_screen, box_.outbound_his, 0000, 0777,
       box_.outbound_his,
       reason("Keine Zugriffsrechte f\x81"
              "r die Datei")},
      {"screen not writable", box_.outbound_screen, box_.outbound_screen, 0444, 0777,
       box_.outbound_screen,
       reason("Keine Zugriffsrechte f\x81"
              "r die Datei")},
      {"screen writable, its directory not", box_.outbound_screen, box_.outbound_screen, 0666, 0555,
       box_.outbound_screen,
       reason("Keine Berechtigung, im Verzeichnis eine Datei anzulegen: " + directory)},
      {"new screen, directory not writable", new_screen, box_.config, 0644, 0555, new_screen,
       reason("Keine Berechtigung, im Verzeichnis eine Datei anzulegen: " + directory)},
  };
  for (const Case& c : cases) {
    box_.configure("outbound " + c.screen + "\r\n");
    struct stat before;
    // The mode is saved so that it can be put back right after the run, before the checks:
    // expect_nothing_lost reads these files, and one left at 0000 would be unreadable to an
    // ordinary user.
    ASSERT_EQ(::stat(c.changed.c_str(), &before), 0);
    ASSERT_EQ(::chmod(c.changed.c_str(), c.mode), 0);
    ASSERT_EQ(::chmod(dir_.path().c_str(), c.directory_mode), 0);
    write_file(config, read_file(box_.config));
    testing::ProcessResult r = run_tool({"-c", config}, {.cwd = dir_.path(), .unprivileged = true});
    ::chmod(dir_.path().c_str(), 0755);
    ::chmod(c.changed.c_str(), before.st_mode & 07777);
    EXPECT_EQ(r.status, 3) << c.what;
    EXPECT_NE(r.out.find("!!! Kann Datei " + c.failed +
                         " nicht \x94"
                         "ffnen\r\n"),
              std::string::npos)
        << c.what;
    EXPECT_EQ(r.err, c.why) << c.what;
    expect_nothing_lost();
  }
}

TEST_F(FaultTest, WriteFailingPartWay) {
  // The outgoing screen needs about 3 kB, the incoming one (40 calls) more.
  struct Case {
    const char* what;
    long limit;
    bool caller_ignores_sigxfsz;
    std::string failed_screen;
    bool out_changed;
  };
  // With a single call the history has nothing after its first record, which is never listed;
  // hence the "0 von 0" note expected below.
  write_file(box_.outbound_his, encode_calls(sample_calls(1)));
  old_out_his_ = read_file(box_.outbound_his);
  // A limit of 1000 bytes stops the outgoing screen of about 3 kB. A limit of 4000 lets it through
  // and stops the larger incoming one. The last case expects status 3 too, which a process killed
  // by SIGXFSZ, the signal's default action, could not return.
  const Case cases[] = {
      {"outgoing run", 1000, true, box_.outbound_screen, false},
      {"incoming run", 4000, true, box_.inbound_screen, true},
      {"signal left at its default", 1000, false, box_.outbound_screen, false},
  };
  for (const Case& c : cases) {
    testing::ProcessResult r = run(c.limit, c.caller_ignores_sigxfsz);
    EXPECT_EQ(r.status, 3) << c.what;
    std::string expected = kClose + c.failed_screen + "\r\n!!! Fehler beim Schreiben der Datei " +
                           c.failed_screen + "\r\n";
    EXPECT_EQ(tail(r.out, expected.size()), expected) << c.what;
    // The outgoing screen, written before the incoming one failed, lists
    // no call, and the run says why.
    const std::string empty = "   Hinweis: 0 von 0 Anrufen aus " + box_.outbound_his +
                              " gelistet: die Datei hat keinen Anruf nach dem ersten "
                              "Datensatz, der nie gelistet wird\r\n";
    // The note belongs to the finished outgoing screen, so it comes before the reason for the
    // later failure and is absent when that screen itself failed.
    EXPECT_EQ(r.err, (c.out_changed ? empty : "") + kFileTooLarge) << c.what;
    expect_nothing_lost(c.out_changed, false);
    // The second case replaces the outgoing screen; without a new baseline the third would see
    // that inode as its own change.
    snapshot();
  }
}

TEST_F(FaultTest, DeviceFull) {
  if (!exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  // Every write to /dev/full fails with "no space left", so the error is real without filling a
  // disk.
  box_.configure("inbound /dev/full\r\n");
  testing::ProcessResult r = run();
  EXPECT_EQ(r.status, 3);
  const std::string expected =
      kClose + "/dev/full\r\n!!! Fehler beim Schreiben der Datei /dev/full\r\n";
  EXPECT_EQ(tail(r.out, expected.size()), expected);
  EXPECT_EQ(r.err, reason("Datentr\x84"
                          "ger voll oder Quota ersch\x94"
                          "pft"));
  expect_nothing_lost(/*out_changed=*/true);
}

TEST_F(FaultTest, SymlinkedScreenKeepsTheLink) {
  std::filesystem::create_directory(dir_ / "real");
  write_file(dir_ / "real/out.ans", "alt");
  ::unlink(box_.outbound_screen.c_str());
  // The target is relative and is resolved from the link's own folder, not from the working
  // directory.
  ASSERT_EQ(::symlink("real/out.ans", box_.outbound_screen.c_str()), 0);
  testing::ProcessResult r = run();
  EXPECT_EQ(r.status, 0);
  struct stat st;
  // lstat looks at the link itself; stat would report the file behind it and hide a link replaced
  // by a regular file.
  ASSERT_EQ(::lstat(box_.outbound_screen.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  // The history is unchanged since the constructor's run, so the text must equal the earlier
  // screen and replace "alt".
  EXPECT_EQ(read_file(dir_ / "real/out.ans"), old_out_);
  EXPECT_EQ(list_dir(dir_ / "real"), std::vector<std::string>{"out.ans"});
}

TEST_F(FaultTest, UnreadableConfiguration) {
  ASSERT_EQ(::symlink("loop.cfg", (dir_ / "loop.cfg").c_str()), 0);
  ASSERT_EQ(::symlink(box_.config.c_str(), (dir_ / "link.cfg").c_str()), 0);
  root_names_ = list_dir(dir_.path());
  const std::string file_named_as_folder =
      reason("Ein Teil des Pfads ist eine Datei, kein Verzeichnis");
  struct Case {
    std::string config;
    std::string why;
    bool opened = false;  // a read error after a good open
  };
  // The name of 300 letters exceeds the usual limit of 255 bytes for one path component.
  // /proc/self/mem opens normally, but reading at address 0 fails because nothing is mapped there.
  const Case cases[] = {
      {dir_.path(), kIsDirectory},
      {box_.config + "/x.cfg", not_a_directory(box_.config)},
      // A file named as a folder, itself or through a link to it.
      {box_.config + "/", file_named_as_folder},
      {dir_ / "link.cfg/", file_named_as_folder},
      {dir_ / "link.cfg/.", file_named_as_folder},
      {dir_ / "fehlt.cfg", kNotFound},
      {dir_ / "loop.cfg", reason("Zu viele symbolische Links, vermutlich eine Schleife")},
      {dir_ / std::string(300, 'n'), reason("Pfad oder Dateiname zu lang")},
      // The tool's own unmapped first page.
      {"/proc/self/mem",
       reason("Ein-/Ausgabefehler, Datentr\x84"
              "ger oder Laufwerk pr\x81"
              "fen"),
       true},
  };
  for (const Case& c : cases) {
    if (c.opened && !exists(c.config)) continue;
    testing::ProcessResult r = run_tool({"-c", c.config}, {.cwd = dir_.path()});
    EXPECT_EQ(r.status, 1) << c.config;
    // The line "Konfiguration einlesen" is expected only where opening succeeded and reading
    // failed, which tells the two failures apart.
    const std::string expected = std::string("Starte...\r\n") +
                                 (c.opened ? "   Konfiguration einlesen\r\n" : "") +
                                 "\r\n!!! Fehler beim \x99"
                                 "ffnen der Konfigurationsdatei:\r\n    " +
                                 c.config + "\r\n\r\nKonfigurations-Fehler - beendet";
    EXPECT_EQ(tail(r.out, expected.size()), expected);
    EXPECT_EQ(r.err, c.why) << c.config;
    expect_nothing_lost();
  }
}

// A configuration that is a FIFO nobody writes to is refused at once, as a
// history file that is a FIFO is, rather than waited on for ever.
TEST_F(FaultTest, ConfigurationFifoWithoutWriter) {
  const std::string fifo = dir_ / "fifo.cfg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  root_names_ = list_dir(dir_.path());
  // Started in the background with a limit on the wait, so a tool that blocks on the FIFO fails
  // this test instead of hanging the whole suite.
  testing::RunningTool tool({"-c", fifo}, {.cwd = dir_.path()});
  testing::ProcessResult r = tool.wait(60);
  ASSERT_NE(r.status, -1) << "the run waited for a writer";
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "   Verwende Konfigurationsfile: " + fifo +
                       "\r\nStarte...\r\n\r\n!!! Fehler "
                       "beim \x99"
                       "ffnen der Konfigurationsdatei:\r\n    " +
                       fifo + "\r\n\r\nKonfigurations-Fehler - beendet");
  EXPECT_EQ(r.err, reason("Named Pipe (FIFO), in die gerade kein Programm schreibt"));
  expect_nothing_lost();
}

}  // namespace
}  // namespace brivalto
