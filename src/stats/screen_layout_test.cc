/*
 * Holds the pieces of a screen to their exact bytes and its lines to 79 visible columns, 78 for
 * the box and 1 for the shadow, unless a value widens a row. Rows start as a Call that is decoded
 * into a record and laid out with its formatted address. A table of cases changes fields of a
 * typical call and looks for the affected piece of the row. Two helpers cut text into lines and
 * count what a terminal would show.
 */
#include "stats/screen_layout.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support.h"

namespace brivalto::stats {
namespace {

// The expected bytes are laid out the way the screen is built.
// clang-format off
#define ESC "\x1b["

std::string n_of(int n, char c) { return std::string(static_cast<std::size_t>(n), c); }

// Columns a line covers on an ANSI terminal: display sequences take none.
int visible_columns(const std::string& line) {
  int columns = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    // At an escape the inner loop runs to the sequence's final byte, a letter, and the outer step
    // passes it. The bracket lies between A and z too and has to be excluded: otherwise ESC[30m
    // would end there and 30m would count as three columns.
    if (line[i] == '\x1b') {
      while (i < line.size() && !(line[i] >= 'A' && line[i] <= 'z' && line[i] != '[')) ++i;
      continue;
    }
    if (line[i] == '\r' || line[i] == '\n') continue;
    ++columns;
  }
  return columns;
}

// Returns the lines without their CR LF. `start` moves past each line end, so it reaches the size
// of the text only when nothing follows the last one; empty text gives no lines and passes.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
    lines.push_back(text.substr(start, at - start));
  EXPECT_EQ(start, text.size()) << "text must end with CR LF";
  return lines;
}

const std::string kShadow = ESC "30m" "\xDB" ESC "0m" "\r\n";

std::string row_of(const Call& call) {
  HistoryRecord record = testing::decoded(call);
  std::string row;
  // The row is appended, so the string starts empty. The formatted address is a temporary that
  // lasts until the call returns, which keeps its view valid.
  screen_call_row(record, format_address(record).view(), row);
  return row;
}

TEST(ScreenLayout, HeaderBlockByteForByte) {
  // The title line fills 76 places: a blank, 7 for the name, 27 for the title, 32 blanks, 8 for
  // the date and a blank. The 32 are the fixed gap of 9 and the 23 the name leaves of its 30. The
  // column widths and their 6 joints make 70 + 6 = 76 as well.
  const std::string expected =
      ESC "2J"
      ESC "0m" ESC "34m" ESC "1m" ESC "44m" "\xDA" + n_of(76, '\xC4') + "\xBF" ESC "40m" ESC "30m" "\xDC" ESC "0m" "\r\n"
      ESC "0m" ESC "34m" ESC "1m" ESC "44m" "\xB3" ESC "0m" ESC "33m" ESC "44m" ESC "1m" " Die Box"
      ESC "0m" ESC "33m" ESC "44m" ESC "1m" " - Abgegangene Mailercalls " + n_of(23 + 9, ' ') +
      ESC "0m" ESC "1m" ESC "37m" ESC "44m" "05.03.97" ESC "34m" ESC "1m" ESC "44m" " \xB3" + kShadow +
      ESC "34m" ESC "1m" ESC "44m" "\xC3" + n_of(6, '\xC4') + "\xC2" + n_of(5, '\xC4') + "\xC2" +
      n_of(21, '\xC4') + "\xC2" + n_of(15, '\xC4') + "\xC2" + n_of(5, '\xC4') + "\xC2" +
      n_of(9, '\xC4') + "\xC2" + n_of(9, '\xC4') + "\xB4" + kShadow +
      ESC "34m" ESC "1m" ESC "44m" "\xB3"
      ESC "0m" ESC "36m" ESC "44m" "Datum" ESC "1m" ESC "34m" ESC "44m" " \xB3"
      ESC "0m" ESC "36m" ESC "44m" "Zeit" ESC "1m" ESC "34m" ESC "44m" " \xB3"
      ESC "0m" ESC "36m" ESC "44m" "Name" ESC "1m" ESC "34m" ESC "44m" + n_of(17, ' ') + "\xB3"
      ESC "0m" ESC "36m" ESC "44m" "Adresse" ESC "1m" ESC "34m" ESC "44m" + n_of(8, ' ') + "\xB3"
      ESC "0m" ESC "36m" ESC "44m" "Dauer" ESC "1m" ESC "34m" ESC "44m" "\xB3"
      ESC "0m" ESC "36m" ESC "44m" "gesendet" ESC "1m" ESC "34m" ESC "44m" " \xB3"
      ESC "0m" ESC "36m" ESC "44m" "empfangen" ESC "1m" ESC "34m" ESC "44m" "\xB3" + kShadow +
      ESC "34m" ESC "1m" ESC "44m" "\xC3" + n_of(6, '\xC4') + "\xC1" + n_of(5, '\xC4') + "\xC1" +
      n_of(21, '\xC4') + "\xC1" + n_of(15, '\xC4') + "\xC1" + n_of(5, '\xC4') + "\xC1" +
      n_of(9, '\xC4') + "\xC1" + n_of(9, '\xC4') + "\xB4" + kShadow;
  EXPECT_EQ(screen_header(Direction::kOutgoing, "Die Box", Date{1997, 3, 5}), expected);
}

TEST(ScreenLayout, TitleLine) {
  struct Case {
    Direction direction;
    std::string bbs;
    Date today;
    std::string between;  // from the BBS name's blank to the date
    std::string date;
  };
  // The two ends of the allowed name length: an empty name leaves 9 + 30 = 39 blanks, one of 30
  // only the 9. The year 2000 has to show as 00.
  const Case cases[] = {
      {Direction::kIncoming, "", Date{2000, 1, 1},
       " " ESC "0m" ESC "33m" ESC "44m" ESC "1m" " - Eingegangene Mailercalls" + n_of(39, ' '), "01.01.00"},
      {Direction::kOutgoing, n_of(30, 'N'), Date{2026, 12, 31},
       " " + n_of(30, 'N') + ESC "0m" ESC "33m" ESC "44m" ESC "1m" " - Abgegangene Mailercalls " + n_of(9, ' '),
       "31.12.26"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = lines_of(screen_header(c.direction, c.bbs, c.today));
    ASSERT_EQ(lines.size(), 5u);
    const std::string& title = lines[1];
    EXPECT_NE(title.find(c.between + ESC "0m" ESC "1m" ESC "37m" ESC "44m" + c.date), std::string::npos)
        << title;
    for (const std::string& line : lines) EXPECT_EQ(visible_columns(line), 79) << line;
  }
}

Call typical_call() {
  Call c;
  c.day = 7;
  c.month = 3;
  c.hour = 4;
  c.minute = 9;
  c.name = "Abc";
  c.zone = 2;
  c.net = 240;
  c.node = 5;
  c.point = 3;
  // These sit just below and at the limits of whole units: 59 seconds show as 0 minutes, 1023
  // bytes as 0 kB and 1024 as 1 kB.
  c.duration = 59;
  c.bytes_sent = 1023;
  c.bytes_received = 1024;
  return c;
}

TEST(ScreenLayout, CallRowByteForByte) {
  // The values start at fixed places within the box: date 0, time 7, name 13, address 36, minutes
  // 54, sent 58 and received 68. The address field of 18 ends at 54, so only the blanks that fill
  // it stand between the address and the minutes.
  const std::string expected =
      ESC "0m" ESC "1m" ESC "34m" ESC "44m" "\xB3" ESC "0m" ESC "37m" ESC "44m"
      "07.03  04:09 "
      ESC "1m" "Abc" + n_of(18, ' ') +
      ESC "0m" ESC "37m" ESC "44m" "  2:240/5.3" + n_of(9, ' ') +
      ESC "1m" " 0  "
      "    0 " ESC "0m" ESC "37m" ESC "44m" "kB  "
      ESC "1m" "    1 " ESC "0m" ESC "37m" ESC "44m" "kB" ESC "34m" ESC "1m" "\xB3" ESC "30m" "\xDB"
      ESC "0m" "\r\n";
  std::string row = row_of(typical_call());
  EXPECT_EQ(row, expected);
  EXPECT_EQ(visible_columns(row), 79);
}

// Pieces of a row in the column order: time, name, address, minutes, sent, received.
struct RowCase {
  // Also becomes part of the test's name, so it has to be unique and made of letters and digits.
  const char* what;
  Call call;
  std::string shown;
  bool widened;
};

Call with(Call c, void (*change)(Call&)) {
  change(c);
  return c;
}

// GoogleTest finds this through the namespace of RowCase and prints the name instead of the raw
// bytes of the struct.
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.what; }

class CallRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(CallRow, ShowsTheField) {
  const RowCase& c = GetParam();
  std::string row = row_of(c.call);
  EXPECT_NE(row.find(c.shown), std::string::npos) << row;
  EXPECT_EQ(visible_columns(row) > 79, c.widened) << row;
  EXPECT_GE(visible_columns(row), 79);
}

// 3600 seconds give 60 minutes, which just fit the field of 2; 32767 give 546 and widen the row by
// one. 2147483647 bytes are 2097151 kB, seven digits in a field of 5. Names and addresses are cut
// instead, at 21 and 18 places. The name with control bytes is given its length of 8, since the
// zero byte in it would end a plain literal.
INSTANTIATE_TEST_SUITE_P(
    Cases, CallRow,
    ::testing::Values(
        RowCase{"Hour", with(typical_call(), [](Call& c) { c.duration = 3600; }), ESC "1m" "60  ", false},
        RowCase{"NegativeDuration", with(typical_call(), [](Call& c) { c.duration = -59; }), ESC "1m" " 0  ", false},
        RowCase{"ManyHoursWiden", with(typical_call(), [](Call& c) { c.duration = 32767; }), ESC "1m" "546  ", true},
        RowCase{"OneKilobyte", with(typical_call(), [](Call& c) { c.bytes_sent = 1024; }), "    1 " ESC "0m", false},
        RowCase{"LargeSentWidens", with(typical_call(), [](Call& c) { c.bytes_sent = 2147483647; }), " 2097151 " ESC "0m", true},
        RowCase{"NegativeBytes", with(typical_call(), [](Call& c) { c.bytes_received = -4096; }), ESC "1m" "   -4 ", false},
        // Kilobytes are the bytes divided by 1024, the remainder dropped toward zero.
        RowCase{"SentMinusOneByte", with(typical_call(), [](Call& c) { c.bytes_sent = -1; }), "    0 " ESC "0m" ESC "37m" ESC "44m" "kB  ", false},
        RowCase{"SentMinus1025Bytes", with(typical_call(), [](Call& c) { c.bytes_sent = -1025; }), "   -1 " ESC "0m" ESC "37m" ESC "44m" "kB  ", false},
        RowCase{"SentMinus2047Bytes", with(typical_call(), [](Call& c) { c.bytes_sent = -2047; }), "   -1 " ESC "0m" ESC "37m" ESC "44m" "kB  ", false},
        RowCase{"ReceivedMinusOneByte", with(typical_call(), [](Call& c) { c.bytes_received = -1; }), "    0 " ESC "0m" ESC "37m" ESC "44m" "kB" ESC "34m", false},
        RowCase{"ReceivedMinus1025Bytes", with(typical_call(), [](Call& c) { c.bytes_received = -1025; }), "   -1 " ESC "0m" ESC "37m" ESC "44m" "kB" ESC "34m", false},
        RowCase{"ReceivedMinus2047Bytes", with(typical_call(), [](Call& c) { c.bytes_received = -2047; }), "   -1 " ESC "0m" ESC "37m" ESC "44m" "kB" ESC "34m", false},
        RowCase{"LongNameCut", with(typical_call(), [](Call& c) { c.name = "ABCDEFGHIJKLMNOPQRSTUVWXY"; }),
                ESC "1m" "ABCDEFGHIJKLMNOPQRSTU" ESC "0m", false},
        RowCase{"ControlBytesInName", with(typical_call(), [](Call& c) { c.name = std::string("A\x1b[2J\0\x7F\xE1", 8); }),
                ESC "1m" "A?[2J??\xE1" + n_of(13, ' ') + ESC "0m", false},
        // Below a blank and DEL are control bytes; the upper half is code page 437 text.
        RowCase{"NameByteBoundaries", with(typical_call(), [](Call& c) { c.name = "\x01\x1F\x20\x7E\x7F\x80\xFF"; }),
                ESC "1m" "?? ~?\x80\xFF" + n_of(14, ' ') + ESC "0m", false},
        RowCase{"AddressCutTo18", with(typical_call(), [](Call& c) { c.zone = -32768; c.net = -32768; c.node = -32768; c.point = -32768; }),
                "  -32768:-32768/-327" ESC "1m", false},
        RowCase{"PointZero", with(typical_call(), [](Call& c) { c.point = 0; }), "  2:240/5" + n_of(11, ' ') + ESC "1m", false},
        RowCase{"NegativeDate", with(typical_call(), [](Call& c) { c.day = -5; c.minute = 0; }), "-5.03  04:00 ", false},
        RowCase{"WideDate", with(typical_call(), [](Call& c) { c.day = 100; }), "100.03  04:09 ", true}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

TEST(ScreenLayout, EmptyRowAndFooter) {
  EXPECT_EQ(screen_empty_row(), ESC "34m" ESC "1m" ESC "44m" "\xB3" + n_of(76, ' ') + "\xB3" + kShadow);
  // Between the corners stand 38 + 36 + 2 = 76 places, the signature taking 36. The shadow line is
  // a blank and 78 half blocks, so it covers 79 columns and sits one place to the right of the
  // box.
  const std::string footer =
      ESC "34m" ESC "1m" ESC "44m" "\xC0" + n_of(38, '\xC4') + "[Brivalto v1.11 v. Quorvelandimarsk]" +
      n_of(2, '\xC4') + "\xD9" + kShadow +
      ESC "30m" ESC "1m" " " + n_of(78, '\xDF') + ESC "0m" "\r\n";
  EXPECT_EQ(screen_footer(), footer);
  for (const std::string& line : lines_of(screen_empty_row() + screen_footer()))
    EXPECT_EQ(visible_columns(line), 79);
}

// clang-format on

}  // namespace
}  // namespace brivalto::stats
