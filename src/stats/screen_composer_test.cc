/*
 * Checks that a statistics screen, its counts and the hints on standard error follow from the
 * history it is made from, and that a preview shows the bytes a run writes. The helper encodes
 * calls into a history on a fake file system, opens it, lets the composer list the calls and
 * finish the screen into a string, then asks for the empty-screen hint with the resulting counts.
 * The preview tests drive the whole stage instead, over two histories.
 */
#include "stats/screen_composer.h"

#include <string>
#include <vector>

#include "captured_console.h"
#include "fake_file_system.h"
#include "gtest/gtest.h"
#include "stats/preview_stage.h"
#include "stats/write_statistics.h"
#include "support.h"

namespace brivalto::stats {
namespace {

// With a period of 30 days a call of 19 December is one day old and gets listed, while one of 1
// November lies 49 days back and is too old.
const Date kToday{2026, 12, 20};

// Fields not set here keep the defaults of Call. The ignore entry 2:240/7 used below matches node
// 7, so those defaults have to go on giving zone 2 and net 240.
Call call_on(int year, int month, int day, int node) {
  Call c;
  c.year = year;
  c.month = month;
  c.day = day;
  c.node = node;
  return c;
}

struct Outcome {
  ScreenCounts counts;
  std::string hint;  // standard error of a run
  std::string screen;
};

// One outgoing screen from `calls` (the first is passed over), composed into
// a string, with the hint a run gives after it.
Outcome compose(const std::vector<Call>& calls, int maximum, int period,
                const std::vector<std::string>& ignore = {}) {
  testing::FakeFileSystem fs;
  fs.add_directory("/fd");
  fs.add_file("/fd/outbound.his", encode_calls(calls));
  config::Settings settings;
  settings.mailer_directory = "/fd/";
  settings.bbs_name = "Test Box";
  settings.maximum = static_cast<std::int16_t>(maximum);
  settings.period = static_cast<std::int16_t>(period);
  for (const std::string& entry : ignore) settings.ignore_list.push_back(entry);
  const ListingRule listing(settings, kToday);
  struct Sink : ScreenSink {
    std::string bytes;
    void write(std::string_view more) override { bytes += more; }
  } sink;
  files::RunFiles history_run(fs);
  HistoryFile history(history_run);
  // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function returning
  // Outcome cannot do.
  EXPECT_TRUE(history.open("/fd/outbound.his"));
  ScreenComposer composer(Direction::kOutgoing, settings, kToday, listing, sink);
  EXPECT_TRUE(composer.list_calls(history));
  composer.finish();
  CapturedConsole console;
  hint_empty_screen(console, "/fd/outbound.his", settings, composer.counts());
  return {composer.counts(), console.errors, sink.bytes};
}

const std::string kHint = "   Hinweis: ";
// \x81 is the u umlaut of code page 437. The literal is split after it because c is a hexadecimal
// digit and would otherwise be read as part of the escape.
const std::string kBack =
    " weiter zur\x81"
    "ck als ";

TEST(ScreenComposer, SaysHowManyBytesAfterTheLastRecordAreNoRecord) {
  const std::string end =
      ", der kein ganzer Datensatz von 102 Bytes ist und nicht gelesen wird; abgeschnitten von "
      "einer vollen Platte, einer abgebrochenen Kopie oder dem Mailer, der gerade schrieb?\r\n";
  struct Case {
    std::int64_t trailing;
    std::string hint;
  };
  // A record takes 102 bytes, so a remainder runs from 0 to 101. None gives no hint, 1 takes the
  // singular Byte, and 101 is the largest possible, one short of another record.
  const Case cases[] = {
      {0, ""},
      {1, kHint + "/fd/outbound.his endet mit einem Rest von 1 Byte" + end},
      {40, kHint + "/fd/outbound.his endet mit einem Rest von 40 Bytes" + end},
      {101, kHint + "/fd/outbound.his endet mit einem Rest von 101 Bytes" + end},
  };
  for (const Case& c : cases) {
    ScreenCounts counts;
    counts.trailing_bytes = c.trailing;
    CapturedConsole console;
    hint_partial_record(console, "/fd/outbound.his", counts);
    EXPECT_EQ(console.errors, c.hint) << c.trailing;
    EXPECT_EQ(console.text, "") << c.trailing;
  }
}

TEST(ScreenComposer, CountsWhyEachCallIsLeftOut) {
  // The first record, then: listed, too old, ignored, ignored and too old.
  const Outcome o =
      compose({call_on(2026, 12, 1, 1), call_on(2026, 12, 19, 5), call_on(2026, 11, 1, 6),
               call_on(2026, 12, 19, 7), call_on(2026, 11, 1, 7)},
              50, 30, {"2:240/7"});
  // Five records less the first leave 4, all within the maximum of 50. They split into 1 listed, 1
  // too old and 2 ignored, so a call that is both ignored and too old counts once.
  EXPECT_EQ(o.counts.held, 4);
  EXPECT_EQ(o.counts.considered, 4);
  EXPECT_EQ(o.counts.listed, 1);
  EXPECT_EQ(o.counts.too_old, 1);
  EXPECT_EQ(o.counts.ignored, 2) << "the ignore test comes first";
  EXPECT_EQ(o.hint, "") << "a screen that lists a call gets no hint";
  EXPECT_EQ(listed_of_considered(o.counts), "1 von 4 Anrufen");
}

TEST(ScreenComposer, LaysOutTheScreenARunWrites) {
  const std::vector<Call> calls = testing::sample_calls(20);
  // The settings below must repeat the name, maximum and period used here, or the bytes differ.
  // 32767 is the largest 16-bit period, and none of the sample calls is older.
  const Outcome o = compose(calls, 50, 32767);
  testing::FakeFileSystem fs;
  fs.add_directory("/fd");
  fs.add_file("/fd/outbound.his", encode_calls(calls));
  config::Settings settings;
  settings.mailer_directory = "/fd/";
  settings.outbound_screen = "/fd/out.ans";
  settings.bbs_name = "Test Box";
  settings.maximum = 50;
  settings.period = 32767;
  CapturedConsole console;
  ASSERT_TRUE(testing::write_screen_alone(Direction::kOutgoing, settings, kToday, console, fs));
  EXPECT_TRUE(fs.content("/fd/out.ans") == o.screen);
  EXPECT_EQ(o.counts.listed, 19);
}

TEST(ScreenComposer, SaysWhyAScreenListsNoCall) {
  const std::string from = " aus /fd/outbound.his gelistet: ";
  struct Case {
    const char* what;
    std::vector<Call> calls;
    int maximum, period;
    std::vector<std::string> ignore;
    std::string hint;
  };
  const Call old = call_on(2026, 11, 1, 6);
  const Call recent = call_on(2026, 12, 19, 7);
  // Noun and verb follow the counts: 1 liegt, 2 liegen. Four records with a maximum of 2 hold 3
  // calls after the first and consider 2, hence the last 2 of the 3. A maximum of 0 or below is
  // itself the reason given, and the hint then names the number of calls held.
  const Case cases[] = {
      {"an empty file",
       {},
       50,
       30,
       {},
       kHint + "0 von 0 Anrufen" + from +
           "die Datei hat keinen Anruf nach dem ersten "
           "Datensatz, der nie gelistet wird\r\n"},
      {"only the first record",
       {old},
       50,
       30,
       {},
       kHint + "0 von 0 Anrufen" + from +
           "die Datei hat keinen Anruf nach dem "
           "ersten Datensatz, der nie gelistet wird\r\n"},
      {"all too old",
       {old, old, old},
       50,
       30,
       {},
       kHint + "0 von 2 Anrufen" + from + "2 liegen" + kBack + "30 Tage\r\n"},
      {"one too old, a period of a day",
       {old, old},
       50,
       1,
       {},
       kHint + "0 von 1 Anruf" + from + "1 liegt" + kBack + "1 Tag\r\n"},
      {"ignored",
       {old, recent},
       50,
       30,
       {"2:240/7"},
       kHint + "0 von 1 Anruf" + from + "1 steht auf der ignore-Liste\r\n"},
      {"both",
       {old, old, recent, recent},
       50,
       30,
       {"2:240/7"},
       kHint + "0 von 3 Anrufen" + from + "1 liegt" + kBack +
           "30 Tage und 2 stehen auf der ignore-Liste\r\n"},
      {"the last of more",
       {old, old, old, old},
       1,
       30,
       {},
       kHint + "0 vom letzten der 3 Anrufe" + from + "1 liegt" + kBack + "30 Tage\r\n"},
      {"the last two of more",
       {old, old, old, old},
       2,
       30,
       {},
       kHint + "0 von den letzten 2 der 3 Anrufe" + from + "2 liegen" + kBack + "30 Tage\r\n"},
      {"maximal 0",
       {old, recent, recent},
       0,
       30,
       {},
       kHint + "0 von 2 Anrufen" + from + "maximal ist 0\r\n"},
      {"maximal below 0",
       {old, recent},
       -3,
       30,
       {},
       kHint + "0 von 1 Anruf" + from + "maximal ist -3\r\n"},
  };
  for (const Case& c : cases) {
    const Outcome o = compose(c.calls, c.maximum, c.period, c.ignore);
    EXPECT_EQ(o.counts.listed, 0) << c.what;
    EXPECT_EQ(o.hint, c.hint) << c.what;
  }
}

TEST(ScreenComposer, PeriodInDays) {
  EXPECT_EQ(period_in_days(0), "0 Tage");
  EXPECT_EQ(period_in_days(1), "1 Tag");
  // The singular goes by the size without the sign, so -1 takes Tag as 1 does, while 0 takes Tage.
  EXPECT_EQ(period_in_days(-1), "-1 Tag");
  EXPECT_EQ(period_in_days(30), "30 Tage");
}

// The preview stage: the screens a run writes, on standard output, and
// nothing written to the file system.
TEST(PreviewStage, PutsTheScreensOnStandardOutputAndWritesNothing) {
  testing::FakeFileSystem fs;
  fs.add_directory("/fd");
  fs.add_directory("/box");
  fs.add_file("/fd/outbound.his", encode_calls(testing::sample_calls(5)));
  fs.add_file("/fd/inbound.his", encode_calls(testing::sample_calls(1)));
  // Only the outgoing screen exists beforehand, so the checks after the preview catch both a
  // replaced file and a newly created one.
  fs.add_file("/box/out.ans", "alter Screen");
  config::Settings settings;
  settings.mailer_directory = "/fd/";
  settings.outbound_screen = "/box/out.ans";
  settings.inbound_screen = "/box/in.ans";
  settings.bbs_name = "Test Box";
  settings.maximum = 50;
  settings.period = 32767;
  CapturedConsole preview;
  files::RunFiles preview_run(fs);
  ASSERT_TRUE(run_preview_stage(settings, kToday, preview, preview_run));
  EXPECT_EQ(fs.content("/box/out.ans"), "alter Screen");
  EXPECT_EQ(fs.names("/box"), std::vector<std::string>{"out.ans"});
  // Of 5 and 1 records the first is passed over, leaving 4 calls and 0. The hint for the empty
  // incoming screen comes before that screen's own summary line.
  EXPECT_EQ(preview.errors, "   Vorschau /box/out.ans: 4 von 4 Anrufen gelistet, 0 ignoriert, 0" +
                                kBack + "32767 Tage\r\n" + kHint + "0 von 0 Anrufen aus " +
                                "/fd/inbound.his gelistet: die Datei hat keinen Anruf nach dem "
                                "ersten Datensatz, der nie gelistet wird\r\n" +
                                "   Vorschau /box/in.ans: 0 von 0 Anrufen gelistet, 0 ignoriert, "
                                "0" +
                                kBack + "32767 Tage\r\n");

  // The runs write into the same file system and replace out.ans, so they have to come after the
  // checks that the preview left it alone.
  CapturedConsole run;
  ASSERT_TRUE(testing::write_screen_alone(Direction::kOutgoing, settings, kToday, run, fs));
  ASSERT_TRUE(testing::write_screen_alone(Direction::kIncoming, settings, kToday, run, fs));
  EXPECT_TRUE(preview.text == fs.content("/box/out.ans") + fs.content("/box/in.ans"));
}

// A history that fails partway through ends the preview as it ends a run:
// no screen shown, the failure and its reason on standard error.
TEST(PreviewStage, AHistoryThatCannotBeReadToItsEndShowsNoScreen) {
  using Step = testing::FakeFileSystem::Step;
  // When the second read fails, the first block has already been read, and still none of its calls
  // may reach standard output.
  for (int failing_read : {1, 2}) {
    testing::FakeFileSystem fs;
    fs.add_directory("/fd");
    // 2000 calls after the first: read in two blocks.
    fs.add_file("/fd/outbound.his", encode_calls(testing::sample_calls(2001)));
    fs.add_file("/fd/inbound.his", encode_calls(testing::sample_calls(5)));
    fs.fail(Step::kRead, failing_read, platform::Failure::kIoError);
    config::Settings settings;
    settings.mailer_directory = "/fd/";
    settings.outbound_screen = "/box/out.ans";
    settings.inbound_screen = "/box/in.ans";
    // The maximum has to cover all 2000 calls: with a small one only the last few would be read,
    // and a second read might never come.
    settings.maximum = 32767;
    settings.period = 32767;
    CapturedConsole preview;
    files::RunFiles preview_run(fs);
    EXPECT_FALSE(run_preview_stage(settings, kToday, preview, preview_run)) << failing_read;
    EXPECT_EQ(preview.text, "") << failing_read;
    // The stage stops at the first failure: nothing is reported about the incoming history, which
    // comes second.
    EXPECT_EQ(preview.errors,
              "!!! Fehler beim Lesen der Datei /fd/outbound.his\r\n"
              "   Grund: Ein-/Ausgabefehler, Datentr\x84"
              "ger oder Laufwerk pr\x81"
              "fen\r\n")
        << failing_read;
  }
}

}  // namespace
}  // namespace brivalto::stats
