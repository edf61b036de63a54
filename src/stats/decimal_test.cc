/*
 * Compares the decimal writers with the exact text expected of them. The helpers build a string
 * from the buffer's start to the returned end, so a wrong end fails as surely as a wrong digit,
 * and no terminator is needed.
 */
#include "stats/decimal.h"

#include <climits>
#include <string>

#include "gtest/gtest.h"

namespace brivalto::stats {
namespace {

std::string decimal(long value) {
  char text[24];
  return std::string(text, put_decimal(text, value));
}

template <std::size_t width>
std::string right_aligned(long value) {
  char text[32];
  return std::string(text, put_right_aligned<width>(text, value));
}

TEST(Decimal, SignedDigitsWithoutLeadingZeros) {
  // 99 and 100 lie on either side of the loop that writes digit pairs. LONG_MIN has no positive
  // counterpart in long, so its magnitude must be formed unsigned.
  const std::pair<long, std::string> cases[] = {
      {0, "0"},
      {7, "7"},
      {9, "9"},
      {10, "10"},
      {99, "99"},
      {100, "100"},
      {101, "101"},
      {-1, "-1"},
      {-10, "-10"},
      {-32768, "-32768"},
      {2097151, "2097151"},
      {LONG_MAX, std::to_string(LONG_MAX)},
      {LONG_MIN, std::to_string(LONG_MIN)},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(decimal(value), text);
    // Digits are written backwards from this length, so a wrong one would shift the text.
    EXPECT_EQ(decimal_length(value), text.size()) << value;
  }
}

TEST(Decimal, TwoDigitsAsPrintfZeroPadded) {
  const std::pair<int, std::string> cases[] = {
      {0, "00"}, {5, "05"}, {10, "10"}, {99, "99"}, {100, "100"}, {-5, "-5"}, {-32768, "-32768"},
  };
  for (const auto& [value, text] : cases) {
    char digits[8];
    EXPECT_EQ(std::string(digits, put_two_digits(digits, value)), text);
  }
}

TEST(Decimal, RightAlignedAsPrintfWidth) {
  struct Case {
    long value;
    std::string in_five, in_two;  // "%5ld" and "%2ld"
  };
  // 100000 is the first value too wide for five places and is written whole; -4 takes the slower
  // path, three blanks and then two characters.
  const Case cases[] = {
      {0, "    0", " 0"},           {5, "    5", " 5"},    {99999, "99999", "99999"},
      {100000, "100000", "100000"}, {-4, "   -4", "-4"},   {-1234, "-1234", "-1234"},
      {-12345, "-12345", "-12345"}, {546, "  546", "546"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(right_aligned<5>(c.value), c.in_five);
    EXPECT_EQ(right_aligned<2>(c.value), c.in_two);
  }
}

}  // namespace
}  // namespace brivalto::stats
