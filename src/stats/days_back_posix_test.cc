// The day count against the C library's calendar and time zones.
#include <ctime>

#include "gtest/gtest.h"
#include "stats/days_back.h"
#include "support.h"

namespace brivalto::stats {
namespace {

Date dated(int year, int month, int day) {
  return {static_cast<std::int16_t>(year), static_cast<std::int16_t>(month),
          static_cast<std::int16_t>(day)};
}

TEST(DaysBack, MatchesTheCLibraryNormalisation) {
  // Against timegm, which works in UTC, where every day has 86400 seconds.
  const int months[] = {-25, -1, 0, 1, 2, 11, 12, 13, 14, 25};
  const int days[] = {-40, -1, 0, 1, 28, 29, 31, 32, 60, 400};
  for (int year : {1900, 1970, 1997, 2000, 2100}) {
    for (int month : months) {
      for (int day : days) {
        std::tm tm{};
        tm.tm_year = year - 1900;
        tm.tm_mon = month - 1;
        tm.tm_mday = day;
        std::time_t t = ::timegm(&tm);
        EXPECT_EQ(day_number(year, month, day),
                  static_cast<std::int64_t>(t / 86400 - (t % 86400 < 0 ? 1 : 0)))
            << year << " " << month << " " << day;
      }
    }
  }
}

TEST(DaysBack, DaylightSavingChangeDoesNotShiftTheCount) {
  // Central European rules, spelled out so that no time zone database is needed.
  testing::ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
  // 29 March 2026 has 23 hours there: dividing local seconds would give 0.
  std::tm call{};
  call.tm_year = 126;
  call.tm_mon = 2;
  call.tm_mday = 29;
  call.tm_isdst = -1;
  std::tm now = call;
  now.tm_mday = 30;
  const std::time_t seconds = std::mktime(&now) - std::mktime(&call);
  EXPECT_EQ(seconds, std::time_t{23 * 3600}) << "the zone rules did not take effect";
  EXPECT_EQ(days_back(Date{2026, 3, 30}, dated(2026, 3, 29)), 1);
  // And the autumn change, a day of 25 hours.
  EXPECT_EQ(days_back(Date{2026, 10, 26}, dated(2026, 10, 25)), 1);
  EXPECT_EQ(days_back(Date{2026, 4, 1}, dated(2026, 3, 1)), 31);
}

}  // namespace
}  // namespace brivalto::stats
