#include "stats/screen_layout.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "config/settings.h"
#include "texts.h"

namespace brivalto {

namespace {

// Display sequences.
constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kBold = "\x1b[1m";
constexpr std::string_view kBlack = "\x1b[30m";
constexpr std::string_view kYellow = "\x1b[33m";
constexpr std::string_view kBlue = "\x1b[34m";
constexpr std::string_view kCyan = "\x1b[36m";
constexpr std::string_view kWhite = "\x1b[37m";
constexpr std::string_view kOnBlack = "\x1b[40m";
constexpr std::string_view kOnBlue = "\x1b[44m";
// The screen is shown to callers by the BBS, on terminals that follow
// ANSI.SYS, where ESC[2J also puts the cursor home. The console's clear
// (text::kClearScreen) adds ESC[H because local terminals do not. Each is
// what its reader expects; making them one would change a screen's bytes.
constexpr std::string_view kCls = "\x1b[2J";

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

// The screen's geometry. Positions count from the first place inside the
// box's left border; the box is kInner places wide between its borders and
// has a shadow column at its right.
//
// The table's columns, left to right. A call row has no inner borders and
// puts each column's value `at` places into the column, at least `field`
// places wide; a kilobyte count is followed by its unit. A value wider than
// its field widens the row and shifts what follows.
struct Column {
  std::string_view head;
  std::size_t width;  // places between the borders or joints
  std::size_t at;
  std::size_t field;
};
enum : std::size_t { kDate, kTime, kName, kAddress, kDuration, kSent, kReceived, kColumnCount };
constexpr Column kColumns[kColumnCount] = {
    {text::kHeadDate, 6, 0, 5},        // "07.03"
    {text::kHeadTime, 5, 0, 5},        // "04:09"
    {text::kHeadName, 21, 0, kNameUsed},
    {text::kHeadAddress, 15, 1, 18},   // runs on under the duration's head
    {text::kHeadDuration, 5, 3, 2},    // whole minutes
    {text::kHeadSent, 9, 1, 5},        // whole kilobytes, then " kB"
    {text::kHeadReceived, 9, 1, 5},
};
constexpr std::size_t kUnitWidth = 1 + text::kKilobytes.size();

constexpr std::size_t column_start(std::size_t column) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < column; ++i) start += kColumns[i].width + 1;  // and its joint
  return start;
}
constexpr std::size_t kInner = column_start(kColumnCount) - 1;

// Blanks between a column's value and the next one's, or the right border.
constexpr std::size_t gap_after(std::size_t column) {
  std::size_t end = column_start(column) + kColumns[column].at + kColumns[column].field;
  if (column == kSent || column == kReceived) end += kUnitWidth;
  std::size_t next =
      column + 1 < kColumnCount ? column_start(column + 1) + kColumns[column + 1].at : kInner;
  return next - end;
}

constexpr bool row_fits_the_columns() {
  for (std::size_t i = 0; i < kColumnCount; ++i) {
    if (kColumns[i].head.size() > kColumns[i].width) return false;
    std::size_t end = column_start(i) + kColumns[i].at + kColumns[i].field;
    if (end > (i + 1 < kColumnCount ? column_start(i + 1) + kColumns[i + 1].at : kInner))
      return false;
  }
  return true;
}
static_assert(kInner == 76, "an 80-column screen: 78 for the box, 1 for the shadow");
static_assert(row_fits_the_columns());

// The title line: a blank, the BBS name, the title, blanks, the date and a
// blank. Blanks take up what a shorter name leaves, so the border stays put.
constexpr std::size_t kTitleWidth = 27;
constexpr std::size_t kDateWidth = 8;  // "05.03.97"
static_assert(text::kTitleOutgoing.size() == kTitleWidth &&
              text::kTitleIncoming.size() == kTitleWidth);
constexpr std::size_t kTitleGap = kInner - 1 - kBbsNameLimit - kTitleWidth - kDateWidth - 1;

// The footer's signature stands this many places from the right border.
constexpr std::size_t kSignatureGap = 2;

void append(std::string& s, std::initializer_list<std::string_view> pieces) {
  for (std::string_view piece : pieces) s += piece;
}

void repeat(std::string& s, char c, std::size_t n) { s.append(n, c); }

// Every box line but the top one ends in the shadow.
void shadow_end(std::string& s) { append(s, {kBlack, kFullBlock, kReset, kEnd}); }

// "%02d": at least two digits; a negative value keeps its sign unpadded.
void two_digits(std::string& s, int value) {
  if (value >= 0 && value < 10) {
    s += '0';
    s += static_cast<char>('0' + value);
    return;
  }
  char digits[12];
  char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  s.append(digits, end);
}

// "%*ld": right-aligned in at least `width` places.
void right_aligned(std::string& s, long value, std::size_t width) {
  char digits[24];
  char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  std::size_t length = static_cast<std::size_t>(end - digits);
  if (length < width) repeat(s, ' ', width - length);
  s.append(digits, length);
}

// Left-aligned in exactly `width` places: cut or filled with blanks.
void left_aligned(std::string& s, std::string_view text, std::size_t width) {
  text = text.substr(0, width);
  s += text;
  repeat(s, ' ', width - text.size());
}

// The remote side chose the name: no control byte of it may reach a
// caller's terminal.
void shown_name(std::string& s, std::string_view name, std::size_t width) {
  name = name.substr(0, width);
  for (char c : name) {
    unsigned char b = static_cast<unsigned char>(c);
    s += b < 0x20 || b == 0x7F ? '?' : c;
  }
  repeat(s, ' ', width - name.size());
}

void divider(std::string& s, char left, char joint, char right) {
  append(s, {kBlue, kBold, kOnBlue});
  s += left;
  for (std::size_t i = 0; i < kColumnCount; ++i) {
    if (i > 0) s += joint;
    repeat(s, kHorizontal, kColumns[i].width);
  }
  s += right;
  shadow_end(s);
}

}  // namespace

std::string screen_header(Direction direction, std::string_view bbs_name, const Date& today) {
  std::string s;
  append(s, {kCls});
  append(s, {kReset, kBlue, kBold, kOnBlue});
  s += kTopLeft;
  repeat(s, kHorizontal, kInner);
  s += kTopRight;
  append(s, {kOnBlack, kBlack, kLowerHalf, kReset, kEnd});

  append(s, {kReset, kBlue, kBold, kOnBlue, kVertical, kReset, kYellow, kOnBlue, kBold, " ",
             bbs_name});
  append(s, {kReset, kYellow, kOnBlue, kBold, screen_title(direction)});
  // A name longer than the configuration allows widens the line.
  repeat(s, ' ', kTitleGap + kBbsNameLimit - std::min(bbs_name.size(), kBbsNameLimit));
  int year = today.year % 100;
  if (year < 0) year += 100;
  append(s, {kReset, kBold, kWhite, kOnBlue});
  two_digits(s, today.day);
  s += '.';
  two_digits(s, today.month);
  s += '.';
  two_digits(s, year);
  append(s, {kBlue, kBold, kOnBlue, " ", kVertical});
  shadow_end(s);

  divider(s, kTeeRight, kTeeDown, kTeeLeft);

  append(s, {kBlue, kBold, kOnBlue, kVertical});
  for (const Column& column : kColumns) {
    append(s, {kReset, kCyan, kOnBlue, column.head, kBold, kBlue, kOnBlue});
    repeat(s, ' ', column.width - column.head.size());
    s += kVertical;
  }
  shadow_end(s);

  divider(s, kTeeRight, kTeeUp, kTeeLeft);
  return s;
}

void screen_call_row(const HistoryRecord& r, std::string& s) {
  append(s, {kReset, kBold, kBlue, kOnBlue, kVertical, kReset, kWhite, kOnBlue});
  two_digits(s, r.day);
  s += '.';
  two_digits(s, r.month);
  repeat(s, ' ', gap_after(kDate));
  two_digits(s, r.hour);
  s += ':';
  two_digits(s, r.minute);
  repeat(s, ' ', gap_after(kTime));

  append(s, {kBold});
  shown_name(s, r.name, kColumns[kName].field);
  append(s, {kReset, kWhite, kOnBlue});
  repeat(s, ' ', gap_after(kName));
  left_aligned(s, format_address(r).view(), kColumns[kAddress].field);
  repeat(s, ' ', gap_after(kAddress));

  append(s, {kBold});
  right_aligned(s, r.duration / 60, kColumns[kDuration].field);
  repeat(s, ' ', gap_after(kDuration));
  right_aligned(s, r.bytes_sent / 1024, kColumns[kSent].field);
  append(s, {" ", kReset, kWhite, kOnBlue, text::kKilobytes});
  repeat(s, ' ', gap_after(kSent));
  append(s, {kBold});
  right_aligned(s, r.bytes_received / 1024, kColumns[kReceived].field);
  append(s, {" ", kReset, kWhite, kOnBlue, text::kKilobytes});
  repeat(s, ' ', gap_after(kReceived));

  append(s, {kBlue, kBold, kVertical});
  shadow_end(s);
}

std::string screen_empty_row() {
  std::string s;
  append(s, {kBlue, kBold, kOnBlue, kVertical});
  repeat(s, ' ', kInner);
  s += kVertical;
  shadow_end(s);
  return s;
}

std::string screen_footer() {
  std::string s;
  append(s, {kBlue, kBold, kOnBlue});
  s += kBottomLeft;
  repeat(s, kHorizontal, kInner - text::kFooterSignature.size() - kSignatureGap);
  s += text::kFooterSignature;
  repeat(s, kHorizontal, kSignatureGap);
  s += kBottomRight;
  shadow_end(s);
  // The shadow under the box, one place to the right of it.
  append(s, {kBlack, kBold, " "});
  repeat(s, kUpperHalf, kInner + 2);
  append(s, {kReset, kEnd});
  return s;
}

}  // namespace brivalto
