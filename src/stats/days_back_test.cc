#include "stats/days_back.h"

#include "gtest/gtest.h"

namespace brivalto::stats {
namespace {

Date dated(int year, int month, int day) {
  return {static_cast<std::int16_t>(year), static_cast<std::int16_t>(month),
          static_cast<std::int16_t>(day)};
}

TEST(DaysBack, CountsCalendarDays) {
  const Date today{2026, 12, 20};
  struct Case {
    int year, month, day, days;
  };
  const Case cases[] = {
      {2026, 12, 20, 0},
      {2026, 12, 19, 1},
      {2026, 12, 13, 7},
      {2026, 12, 21, -1},
      {2027, 1, 1, -12},
      {2025, 12, 20, 365},
      {2024, 12, 20, 730},
      {1997, 9, 5, 10698},
      {2026, 11, 30, 20},
      // Out-of-range months and days carry over as the C library's calendar does.
      {2026, 13, 1, -12},   // month 13 is January 2027
      {2027, 0, 1, 19},     // month 0 is December 2026
      {2026, 12, 0, 20},    // day 0 is 30 November
      {2026, 11, 51, -1},   // 51 November is 21 December
      {2026, 1, 354, 0},    // 354 January is today
      {2026, -11, 1, 718},  // month -11 is January 2025
  };
  for (const Case& c : cases)
    EXPECT_EQ(days_back(today, dated(c.year, c.month, c.day)), c.days)
        << c.year << "-" << c.month << "-" << c.day;
}

// A day limit admits exactly the dates whose day number is the first
// day's or later: for every first day around the turns of 1900, 2000 and
// 2100 and every date near it, real or carried over.
TEST(DayLimit, AdmitsWhatTheDayNumberDoes) {
  int wrong = 0;
  for (int year : {1900, 2000, 2100}) {
    const std::int64_t turn = day_number(year, 1, 1);
    for (std::int64_t first = turn - 70; first <= turn + 70; first += 3) {
      const DayLimit limit(first);
      for (int y = year - 1; y <= year; ++y)
        for (int m = -13; m <= 14; ++m)
          for (int d = -20; d <= 49; ++d)
            if (limit.admits(y, m, d) != (day_number(y, m, d) >= first)) ++wrong;
    }
  }
  // Far back and far ahead, as periods of a 16-bit day count reach.
  for (std::int64_t first :
       {day_number(1, 1, 1), day_number(-32768, 3, 1), day_number(32767, 2, 28)}) {
    const DayLimit limit(first);
    for (int y : {-32768, -1, 0, 1, 1997, 32767})
      for (int m : {1, 2, 12})
        for (int d : {1, 28, 29})
          if (limit.admits(y, m, d) != (day_number(y, m, d) >= first)) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace brivalto::stats
