#include "stats/screen_layout.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "config/settings.h"
#include "stats/decimal.h"
#include "texts.h"

namespace brivalto::stats {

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
    {text::kHeadDate, 6, 0, 5},  // "07.03"
    {text::kHeadTime, 5, 0, 5},  // "04:09"
    {text::kHeadName, 21, 0, kNameUsed},
    {text::kHeadAddress, 15, 1, 18},  // runs on under the duration's head
    {text::kHeadDuration, 5, 3, 2},   // whole minutes
    {text::kHeadSent, 9, 1, 5},       // whole kilobytes, then " kB"
    {text::kHeadReceived, 9, 1, 5},
};
constexpr std::size_t kUnitWidth = 1 + text::kKilobytes.size();

constexpr std::size_t column_start(std::size_t column) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < column; ++i) start += kColumns[i].width + 1;  // and its joint
  return start;
}
constexpr std::size_t kInner = column_start(kColumnCount) - 1;

// Where a column's value, with its unit, ends in a row that no value widens,
// and where the next one starts (the right border after the last).
constexpr std::size_t value_end(std::size_t column) {
  std::size_t end = column_start(column) + kColumns[column].at + kColumns[column].field;
  return column == kSent || column == kReceived ? end + kUnitWidth : end;
}
constexpr std::size_t next_value_start(std::size_t column) {
  return column + 1 < kColumnCount ? column_start(column + 1) + kColumns[column + 1].at : kInner;
}

// Blanks between a column's value and the next one's, or the right border.
constexpr std::size_t gap_after(std::size_t column) {
  return next_value_start(column) - value_end(column);
}

constexpr bool row_fits_the_columns() {
  for (std::size_t i = 0; i < kColumnCount; ++i)
    if (kColumns[i].head.size() > kColumns[i].width || value_end(i) > next_value_start(i))
      return false;
  return true;
}
static_assert(kInner == 76, "an 80-column screen: 78 for the box, 1 for the shadow");
static_assert(row_fits_the_columns());

// The title line: a blank, the BBS name, the title, blanks, the date and a
// blank. Blanks take up what a shorter name leaves, so the border stays put.
constexpr std::size_t kTitleWidth = 27;
constexpr std::size_t kTodayWidth = 8;  // "05.03.97"
static_assert(text::kTitleOutgoing.size() == kTitleWidth &&
              text::kTitleIncoming.size() == kTitleWidth);
constexpr std::size_t kTitleGap =
    kInner - 1 - config::kBbsNameLimit - kTitleWidth - kTodayWidth - 1;

// The footer's signature stands this many places from the right border.
constexpr std::size_t kSignatureGap = 2;

// Fixed bytes put together at compile time from the named pieces above.
struct Joined {
  char bytes[64] = {};
  std::size_t size = 0;
  constexpr operator std::string_view() const { return {bytes, size}; }
};

constexpr Joined join(std::initializer_list<std::string_view> pieces) {
  Joined joined;
  for (std::string_view piece : pieces)
    for (char c : piece) joined.bytes[joined.size++] = c;
  return joined;
}

constexpr std::string_view kBlanks =
    "                                                                            ";
static_assert(kBlanks.size() == kInner);
constexpr std::string_view blanks(std::size_t n) { return kBlanks.substr(0, n); }

// Every box line but the top one ends in the shadow.
constexpr Joined kShadowEnd = join({kBlack, kFullBlock, kReset, kEnd});
constexpr Joined kBorderColours = join({kBlue, kBold, kOnBlue});

// Writes bytes one after another into room the caller has made: a call row
// is built for every call listed, so nothing here allocates.
class Put {
 public:
  explicit Put(char* at) : at_(at) {}
  char* at() const { return at_; }

  Put& operator<<(std::string_view bytes) {
    std::memcpy(at_, bytes.data(), bytes.size());
    at_ += bytes.size();
    return *this;
  }
  Put& operator<<(char c) {
    *at_++ = c;
    return *this;
  }
  void repeat(char c, std::size_t n) {
    std::memset(at_, c, n);
    at_ += n;
  }

  void two_digits(int value) { at_ = put_two_digits(at_, value); }

  // "%*ld": right-aligned in at least `width` places.
  template <std::size_t width>
  void right_aligned(long value) {
    at_ = put_right_aligned<width>(at_, value);
  }

  // Left-aligned in exactly `width` places: cut or filled with blanks.
  void left_aligned(std::string_view text, std::size_t width) {
    text = text.substr(0, width);
    *this << text;
    repeat(' ', width - text.size());
  }

  // The remote side chose the name: no control byte of it may reach a
  // caller's terminal. The field is copied whole, blanks after the name.
  // The check runs over a whole multiple of 16 bytes so that the compiler
  // can do it 16 bytes at a time.
  template <std::size_t width>
  void shown_name(std::string_view name) {
    char field[(width + 15) / 16 * 16];
    std::memset(field, ' ', sizeof field);
    name = name.substr(0, width);
    std::memcpy(field, name.data(), name.size());
    for (char& c : field) {
      unsigned char b = static_cast<unsigned char>(c);
      c = b < 0x20 || b == 0x7F ? '?' : c;
    }
    std::memcpy(at_, field, width);
    at_ += width;
  }

 private:
  char* at_;
};

// Appends to `s` what `build` puts, in at most `lines` times kLineRoom bytes.
template <std::size_t lines, typename Build>
void append(std::string& s, Build build) {
  char room[lines * kLineRoom];
  Put put(room);
  build(put);
  s.append(room, static_cast<std::size_t>(put.at() - room));
}

void divider(Put& put, char left, char joint, char right) {
  put << kBorderColours << left;
  for (std::size_t i = 0; i < kColumnCount; ++i) {
    if (i > 0) put << joint;
    put.repeat(kHorizontal, kColumns[i].width);
  }
  put << right << kShadowEnd;
}

}  // namespace

std::string screen_header(Direction direction, std::string_view bbs_name, const Date& today) {
  // Five lines, the title line with the BBS name.
  std::string s(5 * kLineRoom + bbs_name.size(), '\0');
  Put put(s.data());
  put << kCls;
  put << kReset << kBorderColours << kTopLeft;
  put.repeat(kHorizontal, kInner);
  put << kTopRight << kOnBlack << kBlack << kLowerHalf << kReset << kEnd;

  put << kReset << kBorderColours << kVertical << kReset << kYellow << kOnBlue << kBold << " "
      << bbs_name;
  put << kReset << kYellow << kOnBlue << kBold << screen_title(direction);
  // A name longer than the configuration allows widens the line.
  put << blanks(kTitleGap + config::kBbsNameLimit -
                std::min(bbs_name.size(), config::kBbsNameLimit));
  int year = today.year % 100;
  if (year < 0) year += 100;
  put << kReset << kBold << kWhite << kOnBlue;
  put.two_digits(today.day);
  put << '.';
  put.two_digits(today.month);
  put << '.';
  put.two_digits(year);
  put << kBorderColours << " " << kVertical << kShadowEnd;

  divider(put, kTeeRight, kTeeDown, kTeeLeft);

  put << kBorderColours << kVertical;
  for (const Column& column : kColumns) {
    put << kReset << kCyan << kOnBlue << column.head << kBold << kBlue << kOnBlue
        << blanks(column.width - column.head.size()) << kVertical;
  }
  put << kShadowEnd;

  divider(put, kTeeRight, kTeeUp, kTeeLeft);
  s.resize(static_cast<std::size_t>(put.at() - s.data()));
  return s;
}

void screen_call_row(const HistoryRecord& r, std::string_view address, std::string& s) {
  // The fixed bytes between the values, each put together once.
  static constexpr Joined kStart =
      join({kReset, kBold, kBlue, kOnBlue, kVertical, kReset, kWhite, kOnBlue});
  static constexpr Joined kAfterName = join({kReset, kWhite, kOnBlue, blanks(gap_after(kName))});
  static constexpr Joined kAfterAddress = join({blanks(gap_after(kAddress)), kBold});
  static constexpr Joined kSentUnit =
      join({" ", kReset, kWhite, kOnBlue, text::kKilobytes, blanks(gap_after(kSent)), kBold});
  static constexpr Joined kReceivedUnit =
      join({" ", kReset, kWhite, kOnBlue, text::kKilobytes, blanks(gap_after(kReceived)), kBlue,
            kBold, kVertical, kShadowEnd});
  append<1>(s, [&](Put& put) {
    put << kStart;
    put.two_digits(r.day);
    put << '.';
    put.two_digits(r.month);
    put << blanks(gap_after(kDate));
    put.two_digits(r.hour);
    put << ':';
    put.two_digits(r.minute);
    put << blanks(gap_after(kTime)) << kBold;
    put.shown_name<kColumns[kName].field>(r.name);
    put << kAfterName;
    put.left_aligned(address, kColumns[kAddress].field);
    put << kAfterAddress;
    put.right_aligned<kColumns[kDuration].field>(r.duration / 60);
    put << blanks(gap_after(kDuration));
    put.right_aligned<kColumns[kSent].field>(r.bytes_sent / 1024);
    put << kSentUnit;
    put.right_aligned<kColumns[kReceived].field>(r.bytes_received / 1024);
    put << kReceivedUnit;
  });
}

const std::string& screen_empty_row() {
  // The same bytes every time: put together once.
  static const std::string row = [] {
    std::string s;
    append<1>(s, [](Put& put) {
      put << kBorderColours << kVertical << blanks(kInner) << kVertical << kShadowEnd;
    });
    return s;
  }();
  return row;
}

const std::string& screen_footer() {
  static const std::string footer = [] {
    std::string s;
    append<2>(s, [](Put& put) {
      put << kBorderColours << kBottomLeft;
      put.repeat(kHorizontal, kInner - text::kFooterSignature.size() - kSignatureGap);
      put << text::kFooterSignature;
      put.repeat(kHorizontal, kSignatureGap);
      put << kBottomRight << kShadowEnd;
      // The shadow under the box, one place to the right of it.
      put << kBlack << kBold << " ";
      put.repeat(kUpperHalf, kInner + 2);
      put << kReset << kEnd;
    });
    return s;
  }();
  return footer;
}

}  // namespace brivalto::stats
