#include "stats/screen_layout.h"

#include <cstdint>
#include <initializer_list>

#include "texts.h"

namespace brivalto {

namespace {

// Display sequences.
constexpr std::string_view kCls = "\x1b[2J";
constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kBold = "\x1b[1m";
constexpr std::string_view kBlack = "\x1b[30m";
constexpr std::string_view kYellow = "\x1b[33m";
constexpr std::string_view kBlue = "\x1b[34m";
constexpr std::string_view kCyan = "\x1b[36m";
constexpr std::string_view kWhite = "\x1b[37m";
constexpr std::string_view kOnBlack = "\x1b[40m";
constexpr std::string_view kOnBlue = "\x1b[44m";

// Box characters, code page 437.
constexpr char kTopLeft = '\xDA';
constexpr char kTopRight = '\xBF';
constexpr char kBottomLeft = '\xC0';
constexpr char kBottomRight = '\xD9';
constexpr char kHorizontal = '\xC4';
constexpr std::string_view kVertical = "\xB3";
constexpr char kTeeRight = '\xC3';  // ├
constexpr char kTeeLeft = '\xB4';   // ┤
constexpr char kTeeDown = '\xC2';   // ┬
constexpr char kTeeUp = '\xC1';     // ┴
constexpr std::string_view kFullBlock = "\xDB";
constexpr std::string_view kLowerHalf = "\xDC";
constexpr char kUpperHalf = '\xDF';

constexpr std::string_view kEnd = "\r\n";

// Shadow at the right of every box line but the top one.
constexpr std::string_view kShadowEnd = "\x1b[30m\xDB\x1b[0m\r\n";

// The column widths of the table, between the inner borders.
constexpr int kColumns[] = {6, 5, 21, 15, 5, 9, 9};

std::string repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

void append(std::string& s, std::initializer_list<std::string_view> pieces) {
  for (std::string_view piece : pieces) s += piece;
}

std::string two_digits(int value) {
  std::string digits = std::to_string(value < 0 ? -static_cast<long>(value) : value);
  if (value < 0) return "-" + digits;  // "%02d" of -5 is "-5"
  return digits.size() < 2 ? "0" + digits : digits;
}

std::string right_aligned(long value, std::size_t width) {
  std::string digits = std::to_string(value);
  return digits.size() < width ? std::string(width - digits.size(), ' ') + digits : digits;
}

// Left-aligned in exactly `width` columns: cut or filled with blanks.
std::string left_aligned(std::string_view text, std::size_t width) {
  std::string field(text.substr(0, width));
  field.resize(width, ' ');
  return field;
}

// The remote side chose the name: no control byte of it may reach a
// caller's terminal.
std::string shown_name(std::string_view name) {
  std::string shown(name.substr(0, kNameUsed));
  for (char& c : shown) {
    unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) c = '?';
  }
  return shown;
}

std::string divider(char left, char joint, char right) {
  std::string line;
  append(line, {kBlue, kBold, kOnBlue});
  line += left;
  bool first = true;
  for (int width : kColumns) {
    if (!first) line += joint;
    first = false;
    line += repeat(kHorizontal, width);
  }
  line += right;
  line += kShadowEnd;
  return line;
}

}  // namespace

std::string screen_header(Direction direction, std::string_view bbs_name, const Date& today) {
  std::string s;
  append(s, {kCls});
  append(s, {kReset, kBlue, kBold, kOnBlue});
  s += kTopLeft + repeat(kHorizontal, 76) + kTopRight;
  append(s, {kOnBlack, kBlack, kLowerHalf, kReset, kEnd});

  append(s, {kReset, kBlue, kBold, kOnBlue, kVertical, kReset, kYellow, kOnBlue, kBold, " ",
             bbs_name});
  append(s, {kReset, kYellow, kOnBlue, kBold, screen_title(direction)});
  // The name is at most 30 long, so the right border stays in column 78.
  int name_length = static_cast<int>(bbs_name.size());
  s += repeat(' ', (name_length < 30 ? 30 - name_length : 0) + 9);
  int year = today.year % 100;
  if (year < 0) year += 100;
  append(s, {kReset, kBold, kWhite, kOnBlue,
             two_digits(today.day) + "." + two_digits(today.month) + "." + two_digits(year)});
  append(s, {kBlue, kBold, kOnBlue, " ", kVertical, kShadowEnd});

  s += divider(kTeeRight, kTeeDown, kTeeLeft);

  const std::pair<std::string_view, std::string_view> heads[] = {
      {text::kHeadDate, " \xB3"},
      {text::kHeadTime, " \xB3"},
      {text::kHeadName, "                 \xB3"},
      {text::kHeadAddress, "        \xB3"},
      {text::kHeadDuration, "\xB3"},
      {text::kHeadSent, " \xB3"},
      {text::kHeadReceived, "\xB3"},
  };
  append(s, {kBlue, kBold, kOnBlue, kVertical});
  for (const auto& [head, filler] : heads)
    append(s, {kReset, kCyan, kOnBlue, head, kBold, kBlue, kOnBlue, filler});
  s += kShadowEnd;

  s += divider(kTeeRight, kTeeUp, kTeeLeft);
  return s;
}

std::string screen_call_row(const HistoryRecord& r) {
  std::string s;
  append(s, {kReset, kBold, kBlue, kOnBlue, kVertical, kReset, kWhite, kOnBlue});
  s += two_digits(r.day) + "." + two_digits(r.month) + "  " + two_digits(r.hour) + ":" +
       two_digits(r.minute) + " ";
  append(s, {kBold, left_aligned(shown_name(r.name), kNameUsed)});
  append(s, {kReset, kWhite, kOnBlue, "  ", left_aligned(format_address(r), 18)});
  append(s, {kBold, right_aligned(r.duration / 60, 2), "  "});
  append(s, {right_aligned(r.bytes_sent / 1024, 5), " ", kReset, kWhite, kOnBlue, text::kKilobytes,
             "  "});
  append(s, {kBold, right_aligned(r.bytes_received / 1024, 5), " ", kReset, kWhite, kOnBlue,
             text::kKilobytes});
  append(s, {kBlue, kBold, kVertical, kBlack, kFullBlock, kReset, kEnd});
  return s;
}

std::string screen_empty_row() {
  std::string s;
  append(s, {kBlue, kBold, kOnBlue, kVertical, repeat(' ', 76), kVertical, kShadowEnd});
  return s;
}

std::string screen_footer() {
  std::string s;
  append(s, {kBlue, kBold, kOnBlue});
  s += kBottomLeft + repeat(kHorizontal, 38);
  append(s, {text::kFooterSignature, repeat(kHorizontal, 2)});
  s += kBottomRight;
  s += kShadowEnd;
  append(s, {kBlack, kBold, " ", repeat(kUpperHalf, 78), kReset, kEnd});
  return s;
}

}  // namespace brivalto
