// The preview, `brivalto-vorschau [-c FILE]`, run as a process: the bytes
// a run writes to its screens, on standard output, and nothing written.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "gtest/gtest.h"
#include "platform/clock.h"
#include "process_support.h"
#include "support.h"

namespace brivalto {
namespace {

using testing::run_tool;

// What a run could change of a folder: every name under it, with its kind,
// size and time of last change.
using Snapshot = std::map<std::string, std::tuple<bool, std::uintmax_t, long long>>;

Snapshot snapshot(const std::string& root) {
  Snapshot seen;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const bool folder = entry.is_directory();
    seen[entry.path().string()] = {
        folder, folder ? 0 : entry.file_size(),
        static_cast<long long>(entry.last_write_time().time_since_epoch().count())};
  }
  return seen;
}

Call call_on(int year, int node) {
  Call c;
  c.year = year;
  c.month = 6;
  c.day = 15;
  c.node = node;
  c.name = "System " + std::to_string(node);
  return c;
}

// A call of 1997 lies further back than `zeitraum 30`; one of 2090 is in the
// future, always listed.
constexpr int kOld = 1997;
constexpr int kFuture = 2090;

const std::string kUmlautU = "\x81";

class PreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Outgoing: one call listed, one too old, two ignored (one of them too
    // old as well, which counts as ignored). Incoming: two calls, both too old.
    testing::write_file(box_.outbound_his,
                        encode_calls({call_on(kOld, 1), call_on(kFuture, 5), call_on(kOld, 6),
                                      call_on(kFuture, 7), call_on(kOld, 7)}));
    testing::write_file(box_.inbound_his,
                        encode_calls({call_on(kOld, 1), call_on(kOld, 8), call_on(kOld, 9)}));
    box_.configure("ignore 2:240/7\r\n", 50, 30);
  }

  testing::ProcessResult preview(const std::vector<std::string>& more = {}) {
    std::vector<std::string> arguments = {"-c", box_.config};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return testing::run_preview(arguments, {.cwd = dir_.path()});
  }

  // What the preview says on standard error for this mailbox.
  std::string summaries() const {
    return "   Vorschau " + box_.outbound_screen +
           ": 1 von 4 Anrufen gelistet, 2 ignoriert, 1 weiter zur" + kUmlautU +
           "ck als 30 Tage\r\n" + empty_hint() + "   Vorschau " + box_.inbound_screen +
           ": 0 von 2 Anrufen gelistet, 0 ignoriert, 2 weiter zur" + kUmlautU +
           "ck als 30 Tage\r\n";
  }
  // The hint on the incoming screen, which lists no call.
  std::string empty_hint() const {
    return "   Hinweis: 0 von 2 Anrufen aus " + box_.inbound_his +
           " gelistet: 2 liegen weiter zur" + kUmlautU + "ck als 30 Tage\r\n";
  }

  testing::TempDir dir_;
  testing::Mailbox box_{dir_};
};

TEST_F(PreviewTest, PutsTheScreensARunWritesOnStandardOutputAndWritesNothing) {
  for (const bool old_screens : {false, true}) {
    std::filesystem::remove(box_.outbound_screen);
    std::filesystem::remove(box_.inbound_screen);
    if (old_screens) {
      testing::write_file(box_.outbound_screen, "alter Screen\r\n");
      testing::write_file(box_.inbound_screen, "alter Screen\r\n");
    }
    // A run across midnight changes the screens' date: then once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
      const int day = platform::local_date_today().day;
      const Snapshot before = snapshot(dir_.path());
      testing::ProcessResult p = preview();
      EXPECT_EQ(p.status, 0) << p.err;
      EXPECT_EQ(p.err, summaries());
      EXPECT_TRUE(snapshot(dir_.path()) == before) << "the preview changed the folder";

      testing::ProcessResult r = run_tool({"-c", box_.config}, {.cwd = dir_.path()});
      ASSERT_EQ(r.status, 0) << r.out;
      if (platform::local_date_today().day != day && attempt == 0) continue;
      const std::string screens =
          testing::read_file(box_.outbound_screen) + testing::read_file(box_.inbound_screen);
      EXPECT_TRUE(p.out == screens) << "the preview's bytes are not the run's screens";
      EXPECT_GT(p.out.size(), 2000u);
      break;
    }
  }
}

// A run writes the same screens with and without the hint: only standard
// error says why a screen lists no call.
TEST_F(PreviewTest, ARunSaysWhyAScreenListsNoCall) {
  testing::ProcessResult r = run_tool({"-c", box_.config}, {.cwd = dir_.path()});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.err, empty_hint());
  EXPECT_EQ(r.out.find("Hinweis"), std::string::npos);
  EXPECT_TRUE(r.out.ends_with("\r\nFertig\r\n"));

  // Every call listed: no hint.
  box_.configure("", 50, 32767);
  r = run_tool({"-c", box_.config}, {.cwd = dir_.path()});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.err, "");
}

TEST_F(PreviewTest, ReadsTheDefaultConfigurationWithoutDashC) {
  testing::write_file(dir_ / "BRIVALTO.CFG", testing::read_file(box_.config));
  testing::ProcessResult p = testing::run_preview({}, {.cwd = dir_.path()});
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(p.err, summaries());
  EXPECT_GT(p.out.size(), 2000u);
}

// The preview does not look at the screens' files: a screen folder that is
// not there yet fails a run, not a preview.
TEST_F(PreviewTest, NeedsNoScreenFolder) {
  box_.outbound_screen = dir_ / "neu/out.ans";
  box_.inbound_screen = dir_ / "neu/in.ans";
  box_.configure("ignore 2:240/7\r\n", 50, 30);
  testing::ProcessResult p = preview();
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(p.err, summaries());
  EXPECT_FALSE(testing::exists(dir_ / "neu"));
  EXPECT_EQ(run_tool({"-c", box_.config}, {.cwd = dir_.path()}).status, 3);
}

// A configuration that cannot be read ends the preview as it ends a run,
// with the same messages and reasons, all on standard error.
TEST_F(PreviewTest, ConfigurationFailure) {
  const std::string missing = dir_ / "fehlt.cfg";
  struct Case {
    const char* what;
    std::string config;
    std::string err;
  };
  const Case cases[] = {
      {"missing", missing,
       "\r\n!!! Fehler beim \x99"
       "ffnen der Konfigurationsdatei:\r\n    " +
           missing + "\r\n\r\n   Grund: Datei nicht gefunden\r\nKonfigurations-Fehler - beendet"},
      {"unknown keyword", box_.config,
       "Unbekanntes Keyword: modem\r\n   Grund: In Zeile 7 steht kein bekanntes Keyword (pfad, "
       "zeitraum, maximal, outbound, inbound, bbs, ignore)\r\nKonfigurations-Fehler - beendet"},
      {"keyword missing", box_.config,
       "FD-Pfad Angabe fehlt.\r\n   Grund: Es fehlt das Keyword pfad\r\n"
       "Konfigurations-Fehler - beendet"},
  };
  for (const Case& c : cases) {
    if (std::string(c.what) == "unknown keyword") box_.configure("modem 1\r\n");
    if (std::string(c.what) == "keyword missing")
      testing::write_file(box_.config,
                          "zeitraum 1\r\nmaximal 1\r\noutbound a\r\ninbound b\r\n"
                          "bbs c\r\n");
    const Snapshot before = snapshot(dir_.path());
    testing::ProcessResult p = testing::run_preview({"-c", c.config}, {.cwd = dir_.path()});
    EXPECT_EQ(p.status, 1) << c.what;
    EXPECT_EQ(p.out, "") << c.what;
    EXPECT_EQ(p.err, c.err) << c.what;
    EXPECT_TRUE(snapshot(dir_.path()) == before) << c.what;

    testing::ProcessResult r = run_tool({"-c", c.config}, {.cwd = dir_.path()});
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_TRUE(r.out.ends_with("Konfigurations-Fehler - beendet")) << c.what;
    EXPECT_NE(p.err.find(r.err), std::string::npos) << c.what << ": the run's reason";
  }
}

// A history file that cannot be read ends the preview with exit status 3 as
// it ends a run: no later screen, the same reason.
TEST_F(PreviewTest, HistoryFailure) {
  struct Case {
    const char* what;
    std::string history;  // made unreadable
    bool outgoing_shown;
  };
  const Case cases[] = {
      {"outgoing missing", box_.outbound_his, false},
      {"incoming missing", box_.inbound_his, true},
      {"outgoing a folder", box_.outbound_his, false},
  };
  for (const Case& c : cases) {
    const std::string kept = testing::read_file(c.history);
    std::filesystem::remove(c.history);
    if (std::string(c.what).ends_with("a folder")) std::filesystem::create_directory(c.history);
    std::filesystem::remove(box_.outbound_screen);
    const Snapshot before = snapshot(dir_.path());
    const int day = platform::local_date_today().day;
    testing::ProcessResult p = preview();
    EXPECT_EQ(p.status, 3) << c.what;
    EXPECT_TRUE(snapshot(dir_.path()) == before) << c.what;
    testing::ProcessResult r = run_tool({"-c", box_.config}, {.cwd = dir_.path()});
    EXPECT_EQ(r.status, 3) << c.what;
    const std::string message = "!!! Kann Datei " + c.history +
                                " nicht \x94"
                                "ffnen\r\n";
    EXPECT_NE(r.out.find(message), std::string::npos) << c.what << "\n" << r.out;
    // The preview's standard error: the outgoing screen's line where it was
    // shown, the run's failure message and the run's reason.
    const std::string shown_line = "   Vorschau " + box_.outbound_screen + ": ";
    EXPECT_EQ(p.err.starts_with(shown_line), c.outgoing_shown) << c.what << "\n" << p.err;
    EXPECT_NE(p.err.find(message + r.err), std::string::npos) << c.what << "\n" << p.err;
    if (c.outgoing_shown) {
      // The run wrote the outgoing screen before it failed.
      if (platform::local_date_today().day == day) {
        EXPECT_TRUE(p.out == testing::read_file(box_.outbound_screen)) << c.what;
      }
    } else {
      EXPECT_EQ(p.out, "") << c.what;
    }
    std::filesystem::remove(c.history);
    testing::write_file(c.history, kept);
  }
}

// A history whose end is no whole record, as a full disk or a cut copy
// leaves it: the screens are those of its whole records, written by a run
// and shown by a preview alike, and standard error says how much is left.
TEST_F(PreviewTest, AHistoryWithAPartialLastRecordIsReadAsItsWholeRecords) {
  testing::ProcessResult whole_run = run_tool({"-c", box_.config}, {.cwd = dir_.path()});
  ASSERT_EQ(whole_run.status, 0) << whole_run.out;
  const std::string whole_screens =
      testing::read_file(box_.outbound_screen) + testing::read_file(box_.inbound_screen);
  testing::ProcessResult whole_preview = preview();
  ASSERT_EQ(whole_preview.status, 0) << whole_preview.err;

  testing::write_file(box_.outbound_his,
                      testing::read_file(box_.outbound_his) + std::string(40, 'x'));
  const std::string hint = "   Hinweis: " + box_.outbound_his +
                           " endet mit einem Rest von 40 Bytes, der kein ganzer Datensatz von 102 "
                           "Bytes ist und nicht gelesen wird; abgeschnitten von einer vollen "
                           "Platte, einer abgebrochenen Kopie oder dem Mailer, der gerade "
                           "schrieb?\r\n";
  testing::ProcessResult r = run_tool({"-c", box_.config}, {.cwd = dir_.path()});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, whole_run.out) << "standard output as for the whole records";
  EXPECT_EQ(r.err, hint + whole_run.err);
  const std::string screens =
      testing::read_file(box_.outbound_screen) + testing::read_file(box_.inbound_screen);
  testing::ProcessResult p = preview();
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(p.err, hint + whole_preview.err);
  EXPECT_TRUE(p.out == screens) << "the preview shows what the run wrote";
  // The same day: the screens of the whole records.
  if (whole_preview.out == p.out) {
    EXPECT_TRUE(screens == whole_screens);
  }
}

// Its own command line: -c FILE or -h, each alone, or nothing; everything
// on standard error but the help, which was asked for.
TEST_F(PreviewTest, CommandLine) {
  const std::string hint = "brivalto-vorschau -h   zeigt eine Kurzhilfe an\r\n";
  const std::string only =
      "   Grund: Erlaubt sind nur -c <Datei> oder -h, jedes allein und in Kleinbuchstaben\r\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"-c"},
       "-c ohne Angabe eines Konfigurationsfiles verwendet!\r\n" + hint +
           "   Grund: Nach -c fehlt der Dateiname\r\n"},
      {{"-c", box_.config, "x"},
       "-c ohne Angabe eines Konfigurationsfiles verwendet!\r\n" + hint +
           "   Grund: Nach -c darf genau ein Dateiname stehen, angegeben waren 2\r\n"},
      {{"-x"}, "Unbekannter Parameter: -x\r\n" + hint + only},
      {{"-C", box_.config}, "Unbekannter Parameter: -C\r\n" + hint + only},
      {{"-h", "-c"}, "Unbekannter Parameter: -c\r\n" + hint + only},
      {{"--help"},
       "Unbekannter Parameter: --help\r\n" + hint +
           "   Grund: Lange Optionen gibt es nicht; -h zeigt die Hilfe\r\n"},
      // A configuration named without -c: the line that previews it.
      {{box_.config},
       "Unbekannter Parameter: " + box_.config + "\r\n" + hint + only +
           "   Hinweis: Es gibt die Datei " + box_.config + ", lesen mit: brivalto-vorschau -c " +
           box_.config + "\r\n"},
  };
  for (const Case& c : cases) {
    const Snapshot before = snapshot(dir_.path());
    testing::ProcessResult p = testing::run_preview(c.arguments, {.cwd = dir_.path()});
    EXPECT_EQ(p.status, 2) << c.arguments[0];
    EXPECT_EQ(p.out, "") << c.arguments[0];
    EXPECT_EQ(p.err, c.err) << c.arguments[0];
    EXPECT_TRUE(snapshot(dir_.path()) == before) << c.arguments[0];
  }
  testing::ProcessResult help = testing::run_preview({"-h"}, {.cwd = dir_.path()});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("        brivalto-vorschau   [-c <Datei>]   [-h]\r\n"), std::string::npos)
      << help.out;
  EXPECT_EQ(help.err, "");
}

// brivalto keeps its command line: --vorschau is a long option it does not
// know, on standard output as every unknown parameter, and standard error
// names the preview program.
TEST_F(PreviewTest, BrivaltoNamesThePreviewProgram) {
  for (const char* option : {"--vorschau", "--Vorschau", "--help", "-x"}) {
    const Snapshot before = snapshot(dir_.path());
    testing::ProcessResult r = run_tool({option, "-c", box_.config}, {.cwd = dir_.path()});
    EXPECT_EQ(r.status, 2) << option;
    EXPECT_EQ(r.out, "Unbekannter Parameter: " + std::string(option) +
                         "\r\nBRIVALTO -?   zeigt eine Kurzhilfe an\r\n")
        << option;
    EXPECT_NE(r.err.find("eine Vorschau"), std::string::npos) << option;
    EXPECT_NE(r.err.find(" brivalto-vorschau [-c <Datei>]\r\n"), std::string::npos) << option;
    EXPECT_TRUE(snapshot(dir_.path()) == before) << option;
  }
  testing::ProcessResult late = run_tool({"-c", box_.config, "--vorschau"}, {.cwd = dir_.path()});
  EXPECT_EQ(late.status, 2);
  EXPECT_EQ(late.out, "-c ohne Angabe eines Konfigurationsfiles verwendet!\r\n");
}

}  // namespace
}  // namespace brivalto
