// The built executable, run as a script would run it.
#ifdef _WIN32
#include "platform/windows_preamble_win32.h"
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/run.h"
#include "captured_console.h"
#include "gtest/gtest.h"
#include "platform/clock.h"
#include "process_support.h"
#include "stats/screen_layout.h"
#include "support.h"

namespace brivalto {
namespace {

using testing::run_tool;

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

TEST(Process, PipedHelpIsCodePage437WithoutScreenClearing) {
  testing::ProcessResult r = run_tool({"-?"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.substr(0, 27), "\r\n\r\nBrivalto v1.11.970905\r\n");
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
  EXPECT_NE(r.out.find("standartm\x84\xe1"
                       "ig BRIVALTO.CFG\r\n"),
            std::string::npos);
  EXPECT_EQ(r.out.find("\xC3"), std::string::npos) << "no UTF-8 in a pipe";
}

TEST(Process, ExitStatuses) {
  testing::TempDir dir;
  testing::Mailbox box(dir);
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string output_end;
  };
  const Case cases[] = {
      {{"-v"}, 0, "Magic: BRIVALTO\r\n\r\n\r\n\r\n\r\n"},
      {{"-q"}, 2, "BRIVALTO -?   zeigt eine Kurzhilfe an\r\n"},
      {{"/x"}, 2, "BRIVALTO -?   zeigt eine Kurzhilfe an\r\n"},
      {{"--c"}, 2, "BRIVALTO -?   zeigt eine Kurzhilfe an\r\n"},
      {{""}, 2, "BRIVALTO -?   zeigt eine Kurzhilfe an\r\n"},
      {{"-c"}, 2, "-c ohne Angabe eines Konfigurationsfiles verwendet!\r\n"},
      {{"-c", dir / "fehlt.cfg"}, 1, "Konfigurations-Fehler - beendet"},
      {{"-c", box.config}, 0, "Fertig\r\n"},
  };
  for (const Case& c : cases) {
    testing::ProcessResult r = run_tool(c.arguments, {.cwd = dir.path()});
    EXPECT_EQ(r.status, c.status) << c.arguments[0];
    ASSERT_GE(r.out.size(), c.output_end.size());
    EXPECT_EQ(r.out.substr(r.out.size() - c.output_end.size()), c.output_end) << c.arguments[0];
  }
}

TEST(Process, DefaultConfigurationIsReadFromTheCurrentDirectory) {
  testing::TempDir dir;
  testing::Mailbox box(dir);
  testing::write_file(dir / "BRIVALTO.CFG", testing::read_file(box.config));
  testing::ProcessResult r = run_tool({}, {.cwd = dir.path()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.substr(0, 38), "Starte...\r\n   Konfiguration einlesen\r\n");
  EXPECT_TRUE(testing::exists(box.outbound_screen));
  EXPECT_TRUE(testing::exists(box.inbound_screen));
}

TEST(Process, StandardErrorIsCodePage437InAPipeWhateverTheLocale) {
  testing::TempDir dir;
  testing::Mailbox box(dir);
  box.configure("outbound " + box.outbound_screen + " \r\n");
  testing::ProcessResult r =
      run_tool({"-c", box.config}, {.cwd = dir.path(), .environment = {{"LC_ALL", "C.UTF-8"}}});
  EXPECT_EQ(r.status, 0);
  // The umlaut is the code page 437 byte, the line ends in CR LF. Windows
  // drops the blank, POSIX keeps it.
  const std::string hint = kWindows ? "Punkte am Ende des Namens weg, geschrieben wird also \"" +
                                          box.outbound_screen + "\"\r\n"
                                    : "die zum Namen geh\x94"
                                      "ren: \"" +
                                          box.outbound_screen + " \"\r\n";
  EXPECT_NE(r.err.find(hint), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("\xC3"), std::string::npos) << "no UTF-8 in a pipe";
  EXPECT_EQ(r.out.find("Hinweis"), std::string::npos) << "hints stay off standard output";
}

// A hint changes nothing but standard error: the same configuration without
// the mistake gives the same screens and the same exit status.
TEST(Process, HintsChangeNeitherScreensNorExitStatus) {
  struct Case {
    const char* what;
    std::string mistaken;  // lines added to the standard configuration
    std::string clean;     // the same meant as written; empty: no such run
    std::string hint;      // the start of the hint on standard error
    int status = 0;
    std::string screen_suffix = "";  // the outgoing screen's name gets this
  };
  testing::TempDir dir;
  testing::Mailbox box(dir);
  // The history files where a mailer directory without its separator leads.
  testing::write_file(dir / "fdoutbound.his", testing::read_file(box.outbound_his));
  testing::write_file(dir / "fdinbound.his", testing::read_file(box.inbound_his));
  // And where one ending in a DOS path's backslash leads on POSIX.
  if (!kWindows) {
    testing::write_file(dir / "fd\\outbound.his", testing::read_file(box.outbound_his));
    testing::write_file(dir / "fd\\inbound.his", testing::read_file(box.inbound_his));
  }
  std::vector<Case> cases = {
      {"screen name with a trailing blank", "outbound " + box.outbound_screen + " \r\n",
       "outbound " + box.outbound_screen + "\r\n",
       kWindows ? "   Hinweis zu Zeile 7: Das Betriebssystem l\x84"
                  "sst Leerzeichen"
                : "   Hinweis zu Zeile 7: Der Pfad endet mit Leerzeichen",
       0, kWindows ? "" : " "},
      {"mailer directory without separator", "pfad " + dir / "fd" + "\r\n",
       "pfad " + box.mailer + "\r\n", "   Hinweis zu Zeile 7: Der FD-Pfad endet nicht mit"},
      {"BBS name cut",
       "bbs Die M\x81"
       "hlenbox am Deich, Nordfriesland\r\n",
       "bbs Die M\x81"
       "hlenbox am Deich, Nordfr\r\n",
       "   Hinweis zu Zeile 7: Der BBS-Name hat 37"},
      {"BBS name in UTF-8",
       "bbs M\xC3\xBC"
       "hlenbox\r\n",
       "", "   Hinweis zu Zeile 7: Der BBS-Name sieht nach UTF-8 aus"},
      {"number without digits", "zeitraum dreissig\r\n", "zeitraum 0\r\n",
       "   Hinweis zu Zeile 7: Der Wert \"dreissig\""},
      {"number out of range", "maximal 70000\r\n", "maximal 32767\r\n",
       "   Hinweis zu Zeile 7: Die Zahl liegt au\xe1"
       "erhalb"},
      {"ignore entry with a trailing blank", "ignore 2:240/6 \r\n", "\r\n",
       "   Hinweis zu Zeile 7: Der Eintrag endet mit Leerzeichen"},
      {"line longer than 78", ";" + std::string(77, '-') + "; Rest\r\n", "\r\n",
       "   Hinweis zu Zeile 7: Die Zeile ist l\x84"
       "nger als 78 Zeichen"},
      // Already a failure: the hint makes it no other one.
      {"tab after a keyword", "outbound\t" + box.outbound_screen + "\r\n", "modem 1\r\n",
       "   Hinweis zu Zeile 7: Nach dem Keyword outbound steht ein Tabulator", 1},
  };
  if (!kWindows)
    cases.push_back({"mailer directory ending in a backslash", "pfad " + dir / "fd\\" + "\r\n",
                     "pfad " + box.mailer + "\r\n",
                     "   Hinweis zu Zeile 7: Der FD-Pfad endet mit \\, das auf diesem System"});
  for (const Case& c : cases) {
    std::string clean_out, clean_in;
    if (!c.clean.empty()) {
      box.configure(c.clean);
      testing::ProcessResult clean = run_tool({"-c", box.config}, {.cwd = dir.path()});
      EXPECT_EQ(clean.status, c.status) << c.what;
      // The clean line gets no hint of its own; a screen listing no call
      // (zeitraum 0) gets one, as the mistaken line's does.
      EXPECT_EQ(clean.err.find("Hinweis zu Zeile"), std::string::npos)
          << c.what << ": " << clean.err;
      if (c.status == 0) {
        clean_out = testing::read_file(box.outbound_screen);
        clean_in = testing::read_file(box.inbound_screen);
      }
    }
    std::filesystem::remove(box.outbound_screen);
    std::filesystem::remove(box.inbound_screen);

    box.configure(c.mistaken);
    testing::ProcessResult r = run_tool({"-c", box.config}, {.cwd = dir.path()});
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_NE(r.err.find(c.hint), std::string::npos) << c.what << ": " << r.err;
    EXPECT_EQ(r.out.find("Hinweis"), std::string::npos) << c.what;
    const std::string out_screen = box.outbound_screen + c.screen_suffix;
    if (c.status != 0) {
      EXPECT_FALSE(testing::exists(out_screen)) << c.what;
      EXPECT_FALSE(testing::exists(box.inbound_screen)) << c.what;
    } else if (c.clean.empty()) {
      EXPECT_NE(testing::read_file(out_screen)
                    .find("M\xC3\xBC"
                          "hlenbox"),
                std::string::npos)
          << "the name as written";
    } else {
      EXPECT_EQ(testing::read_file(out_screen), clean_out) << c.what;
      EXPECT_EQ(testing::read_file(box.inbound_screen), clean_in) << c.what;
    }
    std::filesystem::remove(out_screen);
  }
}

// Every file under `root`, as paths relative to it with '/'.
std::set<std::string> files_under(const std::string& root) {
  std::set<std::string> files;
  std::error_code not_told;  // links are files here, even a loop
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    if (!std::filesystem::is_directory(entry.symlink_status(not_told)))
      files.insert(entry.path().lexically_relative(root).generic_string());
  return files;
}

std::string replaced_all(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The screens named in each way a configuration may name them, each run
// three times in a row (made, replaced, replaced): every run ends with
// status 0, the screens a run with plain absolute names makes, and the
// console of that run with the names as spelled. Nothing else is left.
TEST(Process, EverySpellingOfTheScreensRunsThreeTimesAlike) {
  testing::TempDir dir;
  testing::Mailbox box(dir);
  for (const char* folder : {"work", "work/sub", "x"})
    std::filesystem::create_directory(dir / folder);
  std::string forward = dir.path();
  std::replace(forward.begin(), forward.end(), '\\', '/');
  struct Case {
    std::string folder;  // the spelling of the screens' folder, from dir/work
    std::string lands;   // where they land, relative to dir
  };
  std::vector<Case> cases = {
      {"", "work/"},   {"./", "work/"},         {"sub/", "work/sub/"},
      {"../x/", "x/"}, {forward + "/x/", "x/"},
  };
  if (kWindows) {
    std::string backward = forward;
    std::replace(backward.begin(), backward.end(), '/', '\\');
    ASSERT_EQ(backward[1], ':') << "a drive letter path";
    const std::vector<Case> windows = {
        {".\\", "work/"},
        {"sub\\", "work/sub/"},
        {"..\\x\\", "x/"},
        {backward + "\\x\\", "x/"},
        {backward.substr(0, 2) + "/" + forward.substr(3) + "/x/", "x/"},
        {backward.substr(2) + "\\x\\", "x/"},  // from the root of the current drive
    };
    cases.insert(cases.end(), windows.begin(), windows.end());
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    const Date today = platform::local_date_today();
    testing::ProcessResult plain = run_tool({"-c", box.config}, {.cwd = dir.path()});
    ASSERT_EQ(plain.status, 0) << plain.out;
    const std::string outgoing = testing::read_file(box.outbound_screen);
    const std::string incoming = testing::read_file(box.inbound_screen);
    const std::set<std::string> before = files_under(dir.path());
    for (const Case& c : cases) {
      const std::string out_name = c.folder + "out.ans", in_name = c.folder + "in.ans";
      testing::write_file(box.config,
                          "pfad " + box.mailer + "\r\nzeitraum 32767\r\nmaximal 50\r\noutbound " +
                              out_name + "\r\ninbound " + in_name + "\r\nbbs Test Box\r\n");
      const std::string console = replaced_all(
          replaced_all(plain.out, box.outbound_screen, out_name), box.inbound_screen, in_name);
      for (int round = 1; round <= 3; ++round) {
        testing::ProcessResult r = run_tool({"-c", box.config}, {.cwd = dir / "work"});
        EXPECT_EQ(r.status, 0) << c.folder << " run " << round << "\n" << r.out;
        EXPECT_EQ(r.out, console) << c.folder << " run " << round;
        EXPECT_EQ(r.err, plain.err) << c.folder << " run " << round;
        EXPECT_EQ(testing::read_file(dir / (c.lands + "out.ans")), outgoing) << c.folder;
        EXPECT_EQ(testing::read_file(dir / (c.lands + "in.ans")), incoming) << c.folder;
      }
      std::set<std::string> expected = before;
      for (const Case& other : cases) {
        expected.insert(other.lands + "out.ans");
        expected.insert(other.lands + "in.ans");
        if (&other == &c) break;
      }
      EXPECT_EQ(files_under(dir.path()), expected) << c.folder;
    }
    box.configure();
    if (platform::local_date_today().day == today.day) return;  // else midnight passed: once more
  }
}

// A history file that is missing or a directory ends the run with status 3
// and its reason; the screens of the run before stay as they were.
TEST(Process, HistoryFileMissingOrADirectory) {
  for (bool make_directory : {false, true}) {
    testing::TempDir dir;
    testing::Mailbox box(dir);
    ASSERT_EQ(run_tool({"-c", box.config}, {.cwd = dir.path()}).status, 0);
    const std::string out_screen = testing::read_file(box.outbound_screen);
    const std::string in_screen = testing::read_file(box.inbound_screen);
    const std::vector<std::string> names = testing::list_dir(dir.path());
    std::filesystem::remove(box.outbound_his);
    if (make_directory) std::filesystem::create_directory(box.outbound_his);
    testing::ProcessResult r = run_tool({"-c", box.config}, {.cwd = dir.path()});
    EXPECT_EQ(r.status, 3) << make_directory;
    const std::string expected =
        "\r\n   Erzeuge Outbound-Statistik\r\n      \x99"
        "ffne:    " +
        box.outbound_his + "\r\n!!! Kann Datei " + box.outbound_his +
        " nicht \x94"
        "ffnen\r\n";
    ASSERT_GE(r.out.size(), expected.size());
    EXPECT_EQ(r.out.substr(r.out.size() - expected.size()), expected) << make_directory;
    EXPECT_EQ(r.err, make_directory ? "   Grund: Das ist ein Verzeichnis, keine Datei\r\n"
                                    : "   Grund: Datei nicht gefunden\r\n");
    EXPECT_EQ(testing::read_file(box.outbound_screen), out_screen);
    EXPECT_EQ(testing::read_file(box.inbound_screen), in_screen);
    EXPECT_EQ(testing::list_dir(dir.path()), names);
  }
}

// A screen that cannot be created or must not be written ends the run with
// status 3, the screen named on standard output and the reason on standard
// error. Nothing is lost: the old screens and the mailer's files stay as
// they were (not even written again), and nothing is left beside them.
TEST(Process, ScreenThatCannotBeCreated) {
  testing::TempDir dir;
  testing::Mailbox box(dir);
  testing::write_file(box.inbound_his, encode_calls(testing::sample_calls(40)));
  ASSERT_EQ(run_tool({"-c", box.config}, {.cwd = dir.path()}).status, 0);
  const auto reason = [](const std::string& words) { return "   Grund: " + words + "\r\n"; };
  const std::string mailer_file =
      reason("Das ist eine History-Datei des Mailers, sie wird nie beschrieben");
  const std::string no_name = reason("Kein Dateiname angegeben");
  struct Case {
    std::string screen;
    std::string why;
  };
  std::vector<Case> cases = {
      {dir / "fehlt/out.ans", reason("Verzeichnis nicht gefunden: " + dir / "fehlt")},
      {box.config + "/out.ans",  // under a regular file
       reason("Ein Teil des Pfads ist eine Datei, kein Verzeichnis: " + box.config)},
      {dir.path(), reason("Das ist ein Verzeichnis, keine Datei")},
      {box.inbound_his, mailer_file},
      {box.mailer + "../fd/outbound.his", mailer_file},  // the same, spelled otherwise
      {dir / "neu/", no_name},
      {"", no_name},
  };
  const std::string fifo_without_reader =
      reason("Named Pipe (FIFO), aus der gerade kein Programm liest");
#ifdef _WIN32
  // Letter case and separators of the mailer's file, as Windows takes them.
  std::string spelled = box.inbound_his;
  std::replace(spelled.begin(), spelled.end(), '/', '\\');
  std::transform(spelled.begin(), spelled.end(), spelled.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
  cases.push_back({spelled, mailer_file});
  // A named pipe without a server.
  cases.push_back({"\\\\.\\pipe\\brivalto-test-none-" + std::to_string(::GetCurrentProcessId()),
                   fifo_without_reader});
#else
  ASSERT_EQ(::symlink(box.inbound_his.c_str(), (dir / "his-link.ans").c_str()), 0);
  ASSERT_EQ(::symlink("loop.ans", (dir / "loop.ans").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / "out.fifo").c_str(), 0644), 0);
  const std::vector<Case> posix = {
      {dir / "his-link.ans", mailer_file},  // the mailer's file through a link
      {dir / "loop.ans", reason("Zu viele symbolische Links, vermutlich eine Schleife")},
      // A FIFO nobody reads: refused at once, not waited on.
      {dir / "out.fifo", fifo_without_reader},
  };
  cases.insert(cases.end(), posix.begin(), posix.end());
#endif
  const std::vector<std::string> names = testing::list_dir(dir.path());
  const std::vector<std::string> mailer_names = testing::list_dir(box.mailer);
  std::vector<std::pair<std::string, std::string>> kept;  // path, content
  for (const std::string& path :
       {box.outbound_screen, box.inbound_screen, box.outbound_his, box.inbound_his})
    kept.emplace_back(path, testing::read_file(path));
  const unsigned long long out_identity = testing::file_identity(box.outbound_screen);
  const unsigned long long in_identity = testing::file_identity(box.inbound_screen);
  const std::string open =
      "      \x99"
      "ffne:    ";
  for (const Case& c : cases) {
    box.configure("outbound " + c.screen + "\r\n");
    // Bounded: a run waiting for a pipe's reader is killed and fails here.
    testing::ProcessResult r =
        testing::RunningTool({"-c", box.config}, {.cwd = dir.path()}).wait(60);
    EXPECT_EQ(r.status, 3) << c.screen;
    const std::string expected = open + box.outbound_his + "\r\n" + open + c.screen +
                                 "\r\n!!! Kann Datei " + c.screen +
                                 " nicht \x94"
                                 "ffnen\r\n"
                                 "Schlie\xe1"
                                 "e: " +
                                 box.outbound_his + "\r\n";
    EXPECT_TRUE(r.out.ends_with(expected)) << c.screen << "\n" << r.out;
    EXPECT_EQ(r.err, c.why) << c.screen;
    for (const auto& [path, content] : kept) {
      EXPECT_TRUE(testing::read_file(path) == content) << c.screen << ": " << path;
    }
    EXPECT_EQ(testing::file_identity(box.outbound_screen), out_identity) << c.screen;
    EXPECT_EQ(testing::file_identity(box.inbound_screen), in_identity) << c.screen;
    EXPECT_EQ(testing::list_dir(dir.path()), names) << c.screen;
    EXPECT_EQ(testing::list_dir(box.mailer), mailer_names) << c.screen;
  }
}

// Scheduled without a console or standard streams, or with a log reader
// that went away: the screens are made as always, and what is still there
// gets what it always gets.
TEST(Process, MissingOrClosedStandardStreamsDoNotStopTheRun) {
  testing::TempDir dir;
  testing::Mailbox box(dir);
  const testing::ProcessResult normal = run_tool({"-c", box.config}, {.cwd = dir.path()});
  ASSERT_EQ(normal.status, 0);
  const std::string out_screen = testing::read_file(box.outbound_screen);
  const std::string in_screen = testing::read_file(box.inbound_screen);
  const std::vector<std::string> names = testing::list_dir(dir.path());
  struct Case {
    const char* what;  // as a POSIX shell would start it
    bool in, out, err, reader_gone;
  };
  const Case cases[] = {
      {"<&-", true, false, false, false},        {">&-", false, true, false, false},
      {"2>&-", false, false, true, false},       {"<&- >&-", true, true, false, false},
      {"<&- 2>&-", true, false, true, false},    {">&- 2>&-", false, true, true, false},
      {"<&- >&- 2>&-", true, true, true, false}, {"| true", false, false, false, true},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(box.outbound_screen);
    std::filesystem::remove(box.inbound_screen);
    testing::ProcessResult r = run_tool({"-c", box.config}, {.cwd = dir.path(),
                                                             .close_stdout = c.reader_gone,
                                                             .without_stdin = c.in,
                                                             .without_stdout = c.out,
                                                             .without_stderr = c.err});
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_TRUE(testing::read_file(box.outbound_screen) == out_screen) << c.what;
    EXPECT_TRUE(testing::read_file(box.inbound_screen) == in_screen) << c.what;
    if (!c.out && !c.reader_gone) {
      EXPECT_EQ(r.out, normal.out) << c.what;
    }
    if (!c.err) {
      EXPECT_EQ(r.err, normal.err) << c.what;
    }
    EXPECT_EQ(testing::list_dir(dir.path()), names) << c.what;
  }
}

// Records whose bytes hold CR LF and Ctrl-Z, in the numbers and in the
// name, are read as data: a text-mode read would shorten or end the file.
TEST(Process, HistoryBytesThatLookLikeTextControlsAreData) {
  testing::TempDir dir;
  testing::Mailbox box(dir);
  std::vector<Call> calls = testing::sample_calls(4);
  for (Call& call : calls) {
    call.net = 0x1A0A;
    call.node = 0x0A0D;
    call.bytes_sent = 0x0D0A1A;
    call.name =
        "CR\r\nLF\x1A"
        "Ende";
  }
  testing::write_file(box.outbound_his, encode_calls(calls));
  Date today{};
  std::string screen;
  for (int attempt = 0; attempt < 2; ++attempt) {  // a run across midnight changes the date
    today = platform::local_date_today();
    ASSERT_EQ(run_tool({"-c", box.config}, {.cwd = dir.path()}).status, 0);
    screen = testing::read_file(box.outbound_screen);
    if (platform::local_date_today().day == today.day) break;
  }
  std::string expected = screen_header(Direction::kOutgoing, "Test Box", today);
  for (std::size_t i = 1; i < calls.size(); ++i) {
    const HistoryRecord record = testing::decoded(calls[i]);
    screen_call_row(record, format_address(record).view(), expected);
  }
  for (std::size_t i = calls.size() - 1; i < kMinimumRows; ++i) expected += screen_empty_row();
  expected += screen_footer();
  EXPECT_EQ(screen, expected);
}

// Through a pipe the executable writes exactly the texts the run makes: no
// line-end translation, no transcoding, no screen clearing.
TEST(Process, PipedOutputIsTheRunsTextByteForByte) {
  testing::TempDir dir;
  testing::Mailbox box(dir);
  const std::vector<std::string> cases[] = {
      {"-h"}, {"-v"}, {"-x"}, {"-c"}, {"-c", box.config}, {"-c", dir / "fehlt.cfg"}};
  for (const std::vector<std::string>& arguments : cases) {
    testing::ProcessResult r = run_tool(arguments, {.cwd = dir.path()});
    CapturedConsole console;
    int status =
        run(arguments, platform::local_date_today(), console, platform::system_file_system());
    EXPECT_EQ(r.status, status) << arguments[0];
    EXPECT_EQ(r.out, console.text) << arguments[0];
    EXPECT_EQ(r.err, console.errors) << arguments[0];
  }
}

}  // namespace
}  // namespace brivalto
