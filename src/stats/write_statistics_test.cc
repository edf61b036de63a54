/*
 * Checks the outgoing screen byte for byte and the console text around it. The layout tests write
 * a history into a temporary directory, run one screen and compare the result with rows built from
 * the same layout functions the program uses. The failure tests check instead which messages
 * appear, in which order, and that the old screen survives. A read error needs the file system
 * held in memory, where a chosen read can be made to fail.
 */
#include "stats/write_statistics.h"

#include <string>
#include <vector>

#include "captured_console.h"
#include "fake_file_system.h"
#include "gtest/gtest.h"
#include "stats/screen_layout.h"
#include "support.h"

namespace brivalto::stats {
namespace {

// Ages are counted back from this day: a call of 18 December is 2 days old, one of 1 December 19
// days.
const Date kToday{2026, 12, 20};

// An empty `screen` stands for a screen file that is absent as well as for one without content.
struct Written {
  bool ok;
  std::string console;
  std::string screen;
};

// Runs one screen in a directory of its own. The paths in `base` are replaced, so a test sets only
// the name, the limits and the ignore list.
Written write_outgoing(const std::vector<Call>& calls, const config::Settings& base) {
  testing::TempDir dir;
  testing::write_file(dir / "outbound.his", encode_calls(calls));
  config::Settings settings = base;
  settings.mailer_directory = dir.path() + "/";
  settings.outbound_screen = dir / "out.ans";
  CapturedConsole console;
  // The members of a braced list are evaluated in order, so `console.text` is copied after the run
  // has filled it.
  Written w{testing::write_screen_alone(Direction::kOutgoing, settings, kToday, console,
                                        platform::system_file_system()),
            console.text, ""};
  if (testing::exists(dir / "out.ans")) w.screen = testing::read_file(dir / "out.ans");
  // One entry is the history alone, two are the history and the screen; a third would be a
  // leftover.
  EXPECT_EQ(testing::list_dir(dir.path()).size(), w.screen.empty() ? 1u : 2u)
      << "no temporary file may stay";
  return w;
}

// Rows between the header and the footer, as (call rows, empty rows).
std::pair<int, int> count_rows(const std::string& screen, const config::Settings& settings) {
  // Header and footer are compared whole and cut off, which leaves only rows in `body`.
  std::string header = screen_header(Direction::kOutgoing, settings.bbs_name, kToday);
  std::string footer = screen_footer();
  EXPECT_EQ(screen.substr(0, header.size()), header);
  EXPECT_EQ(screen.substr(screen.size() - footer.size()), footer);
  std::string body = screen.substr(header.size(), screen.size() - header.size() - footer.size());
  int calls = 0, empty = 0;
  std::size_t at = 0;
  const std::string blank = screen_empty_row();
  while (at < body.size()) {
    // An empty row is known by its exact bytes; whatever else starts here counts as a call.
    if (body.compare(at, blank.size(), blank) == 0) {
      ++empty;
      at += blank.size();
    } else {
      EXPECT_EQ(empty, 0) << "empty rows come after the calls";
      ++calls;
      std::size_t end = body.find("\r\n", at);
      if (end == std::string::npos) {
        ADD_FAILURE() << "a row without CR LF: " << body.substr(at);
        // Going on would set `at` to npos + 2, which wraps to 1, and the loop would begin again
        // near the start.
        break;
      }
      at = end + 2;
    }
  }
  return {calls, empty};
}

// Gives records alike in date and node, with the rest left at the defaults of Call. Node 5 is not
// on the ignore list used below, node 9 is.
std::vector<Call> calls_dated(int count, int day, int node = 5) {
  std::vector<Call> calls(static_cast<std::size_t>(count));
  for (Call& c : calls) {
    c.year = 2026;
    c.month = 12;
    c.day = day;
    c.node = node;
  }
  return calls;
}

// A screen has at least fifteen rows: calls first, then empty rows up to that number. Above
// fifteen calls nothing is filled in.
TEST(WriteStatistics, FillsToFifteenRows) {
  config::Settings settings;
  settings.bbs_name = "Box";
  settings.period = 5;
  settings.maximum = 50;
  settings.ignore_list = {"2:240/9"};
  struct Case {
    const char* what;
    std::vector<Call> calls;
    std::int16_t maximum;
    std::pair<int, int> rows;
  };
  std::vector<Call> mixed = calls_dated(61, 20);                              // first + 60
  // With a maximum of 50 the last 50 of 61 records count, indices 11 to 60. Both groups of ten lie
  // within them, so 50 - 10 - 10 leaves 30: dropped calls are not made up for by older ones.
  for (int i = 11; i < 21; ++i) mixed[static_cast<std::size_t>(i)].node = 9;  // ignored
  for (int i = 21; i < 31; ++i) mixed[static_cast<std::size_t>(i)].day = 1;   // too old
  std::vector<Call> many = calls_dated(201, 20);  // first + 200, every tenth ignored
  // The last 150 of 201 records are indices 51 to 200. The multiples of ten among them run from 60
  // to 200, which is 15, so 135 calls stay.
  for (std::size_t i = 0; i < many.size(); i += 10) many[i].node = 9;
  // The first record is never listed, so 4 records give 3 calls and 12 empty rows. A maximum of 0
  // still writes a whole screen, with 15 empty rows.
  const Case cases[] = {
      {"only the first record", calls_dated(1, 20), 50, {0, 15}},
      {"three calls", calls_dated(4, 20), 50, {3, 12}},
      {"fifteen calls", calls_dated(16, 20), 50, {15, 0}},
      {"twenty calls", calls_dated(21, 20), 50, {20, 0}},
      {"maximal 0", calls_dated(21, 20), 0, {0, 15}},
      {"20 of the last 50 dropped", mixed, 50, {30, 0}},
      {"15 of the last 150 dropped", many, 150, {135, 0}},
  };
  for (const Case& c : cases) {
    settings.maximum = c.maximum;
    Written w = write_outgoing(c.calls, settings);
    // Stops before count_rows(), which needs a whole screen: for an empty one the footer's start
    // would wrap around and substr() would throw.
    ASSERT_TRUE(w.ok) << c.what << w.console;
    EXPECT_EQ(count_rows(w.screen, settings), c.rows) << c.what;
  }
}

TEST(WriteStatistics, ScreenIsHeaderRowsFillingAndFooter) {
  config::Settings settings;
  settings.bbs_name = "Box";
  settings.period = 100;
  // Of the three calls after the first record the last two are listed, indices 2 and 3, in the
  // order of the file.
  settings.maximum = 2;
  std::vector<Call> calls = calls_dated(4, 18);
  calls[2].name = "Zweiter";
  calls[3].name = "Dritter";
  Written w = write_outgoing(calls, settings);
  ASSERT_TRUE(w.ok);
  // Takes the call through its decoded record, so that the expected row holds what a reader of the
  // history would see.
  auto row = [](const Call& c) {
    HistoryRecord record = testing::decoded(c);
    std::string text;
    screen_call_row(record, format_address(record).view(), text);
    return text;
  };
  std::string expected =
      screen_header(Direction::kOutgoing, "Box", kToday) + row(calls[2]) + row(calls[3]);
  // 15 rows less the 2 calls.
  for (int i = 0; i < 13; ++i) expected += screen_empty_row();
  expected += screen_footer();
  EXPECT_EQ(w.screen, expected);
}

// A screen larger than one batch of rows handed to the file (256 KiB) is
// the screen a single batch would give, byte for byte: every row once, in
// order, none lost at a batch's end.
TEST(WriteStatistics, ScreenOfManyBatchesIsEveryRowOnce) {
  config::Settings settings;
  settings.bbs_name = "Box";
  settings.period = 100;
  // Exactly the 5001 records less the first, so no call is cut off by the maximum.
  settings.maximum = 5000;
  std::vector<Call> calls = calls_dated(5001, 18);  // the first is passed over
  for (std::size_t i = 0; i < calls.size(); ++i) {
    calls[i].name = "System " + std::to_string(i);  // no two rows alike
    calls[i].node = static_cast<int>(i % 30000);
  }
  Written w = write_outgoing(calls, settings);
  ASSERT_TRUE(w.ok) << w.console;
  std::string expected = screen_header(Direction::kOutgoing, "Box", kToday);
  for (std::size_t i = 1; i < calls.size(); ++i) {
    HistoryRecord record = testing::decoded(calls[i]);
    // Each row is appended to `expected`, which already holds the header.
    screen_call_row(record, format_address(record).view(), expected);
  }
  expected += screen_footer();
  // 1 << 18 is 262144 bytes, one batch. More than three times that, 786432 bytes, makes sure that
  // several batch ends fall inside the screen.
  ASSERT_GT(expected.size(), 3u * (std::size_t{1} << 18)) << "not several batches";
  EXPECT_EQ(w.screen.size(), expected.size());
  // Compared as a truth value, since EXPECT_EQ would print both of these large screens on a
  // failure.
  EXPECT_TRUE(w.screen == expected) << "the screen differs from the rows in order";
  EXPECT_EQ(count_rows(w.screen, settings), std::make_pair(5000, 0));
}

// Each block breaks one step on a copy of the settings. The exact console text shows how far the
// run came before it stopped.
TEST(WriteStatistics, FileFailures) {
  testing::TempDir dir;
  testing::Mailbox box(dir);
  config::Settings settings;
  settings.mailer_directory = box.mailer;
  settings.outbound_screen = box.outbound_screen;
  testing::write_file(box.outbound_screen, "alter Screen");
  const std::string open_hist =
      "      \x99"
      "ffne:    " +
      box.outbound_his + "\r\n";

  {  // history file missing
    // The history is opened first, so the text ends with its failure and the screen is not
    // mentioned.
    config::Settings s = settings;
    s.mailer_directory = dir / "nirgends/";
    CapturedConsole console;
    EXPECT_FALSE(testing::write_screen_alone(Direction::kOutgoing, s, kToday, console,
                                             platform::system_file_system()));
    std::string hist = dir / "nirgends/outbound.his";
    EXPECT_EQ(console.text,
              "      \x99"
              "ffne:    " +
                  hist + "\r\n!!! Kann Datei " + hist +
                  " nicht \x94"
                  "ffnen\r\n");
  }
  {  // screen cannot be created
    // The history is already open when the screen fails, so its closing line, here without
    // indentation, comes last.
    config::Settings s = settings;
    s.outbound_screen = dir / "fehlt/out.ans";
    CapturedConsole console;
    EXPECT_FALSE(testing::write_screen_alone(Direction::kOutgoing, s, kToday, console,
                                             platform::system_file_system()));
    EXPECT_EQ(console.text, open_hist +
                                "      \x99"
                                "ffne:    " +
                                s.outbound_screen + "\r\n!!! Kann Datei " + s.outbound_screen +
                                " nicht \x94"
                                "ffnen\r\n"
                                "Schlie\xe1"
                                "e: " +
                                box.outbound_his + "\r\n");
  }
  {  // screen names the mailer's other history file
    // The "./" spells the path differently from the one built for the history, so comparing the
    // strings alone would not recognize the file.
    config::Settings s = settings;
    s.outbound_screen = box.mailer + "./inbound.his";
    CapturedConsole console;
    std::string before = testing::read_file(box.inbound_his);
    EXPECT_FALSE(testing::write_screen_alone(Direction::kOutgoing, s, kToday, console,
                                             platform::system_file_system()));
    EXPECT_NE(console.text.find("!!! Kann Datei " + s.outbound_screen + " nicht"),
              std::string::npos);
    EXPECT_EQ(testing::read_file(box.inbound_his), before);
  }
  // Skipped where this device does not exist. Opening it succeeds, and the error is reported only
  // after both closing lines, when the screen is committed.
  if (testing::exists("/dev/full")) {  // every write fails
    config::Settings s = settings;
    s.outbound_screen = "/dev/full";
    CapturedConsole console;
    EXPECT_FALSE(testing::write_screen_alone(Direction::kOutgoing, s, kToday, console,
                                             platform::system_file_system()));
    EXPECT_EQ(console.text, open_hist +
                                "      \x99"
                                "ffne:    /dev/full\r\n"
                                "      Schlie\xe1"
                                "e: " +
                                box.outbound_his +
                                "\r\n"
                                "      Schlie\xe1"
                                "e: /dev/full\r\n"
                                "!!! Fehler beim Schreiben der Datei /dev/full\r\n");
  }
  // Of the blocks above only the missing history was run with this screen as its target.
  EXPECT_EQ(testing::read_file(box.outbound_screen), "alter Screen");
}

// A history that cannot be read to its end lists only part of its calls: the
// old screen stays rather than being replaced by that part.
TEST(WriteStatistics, HistoryReadErrorKeepsTheOldScreen) {
  using Step = testing::FakeFileSystem::Step;
  // Read 1 fails before any call has arrived, read 2 after a first block of calls has; neither may
  // change the screen.
  for (int failing_read : {1, 2}) {
    testing::FakeFileSystem fs;
    fs.add_directory("/fd");
    fs.add_directory("/box");
    // 2000 calls after the first: read in two blocks.
    fs.add_file("/fd/outbound.his", encode_calls(testing::sample_calls(2001)));
    fs.add_file("/box/out.ans", "alter Screen");
    fs.fail(Step::kRead, failing_read, platform::Failure::kIoError);
    config::Settings settings;
    settings.mailer_directory = "/fd/";
    settings.outbound_screen = "/box/out.ans";
    // Above the 2000 calls held, so the maximum does not spare the run either of the two blocks.
    settings.maximum = 32767;
    settings.period = 32767;
    CapturedConsole console;
    EXPECT_FALSE(testing::write_screen_alone(Direction::kOutgoing, settings, kToday, console, fs));
    // Both files were opened, but no closing line follows: the run ends at the read error.
    EXPECT_EQ(console.text,
              "      \x99"
              "ffne:    /fd/outbound.his\r\n"
              "      \x99"
              "ffne:    /box/out.ans\r\n"
              "!!! Fehler beim Lesen der Datei /fd/outbound.his\r\n");
    // The reason goes to standard error, apart from the message that names the file.
    EXPECT_EQ(console.errors,
              "   Grund: Ein-/Ausgabefehler, Datentr\x84"
              "ger oder Laufwerk pr\x81"
              "fen\r\n");
    EXPECT_EQ(fs.content("/box/out.ans"), "alter Screen") << "read " << failing_read;
    // The old screen is the sole name left, so the unfinished replacement is gone as well.
    EXPECT_EQ(fs.names("/box"), std::vector<std::string>{"out.ans"});
  }
}

}  // namespace
}  // namespace brivalto::stats
