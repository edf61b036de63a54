// The day count against Windows' calendar, which counts time in 100 ns
// steps since 1 January 1601.
#include "gtest/gtest.h"
#include "platform/windows_preamble_win32.h"
#include "stats/days_back.h"

namespace brivalto::stats {
namespace {

// A day is 86,400 seconds of 10,000,000 steps each.
constexpr std::uint64_t kTicksPerDay = 864000000000;

TEST(DaysBackWin32, MatchesTheSystemCalendarDayByDay) {
  // Moves day_number's origin from 1970 to 1601, where the system's count starts. Two 400-year
  // cycles are 292,194 days, so the loop ends in June 2400, past that year's leap day.
  const std::int64_t first = day_number(1601, 1, 1);
  // Every day from 1601 to 2400: leap years of every kind, both centuries rules.
  for (std::uint64_t day = 0; day < 292000; ++day) {
    ULARGE_INTEGER ticks;
    ticks.QuadPart = day * kTicksPerDay;
    FILETIME file_time = {ticks.LowPart, ticks.HighPart};
    SYSTEMTIME date;
    // An assertion that ends the test, so one wrong day does not report every later one too.
    ASSERT_TRUE(::FileTimeToSystemTime(&file_time, &date)) << day;
    ASSERT_EQ(day_number(date.wYear, date.wMonth, date.wDay) - first,
              static_cast<std::int64_t>(day))
        << date.wYear << "-" << date.wMonth << "-" << date.wDay;
  }
}

TEST(DaysBackWin32, CountsBetweenSystemDates) {
  // Days since 1601. The time fields stay zero, meaning midnight, so the division leaves no
  // remainder. ASSERT_TRUE cannot stand in a lambda that returns a value.
  auto date_of = [](WORD year, WORD month, WORD day) {
    SYSTEMTIME st = {};
    st.wYear = year;
    st.wMonth = month;
    st.wDay = day;
    FILETIME ft;
    EXPECT_TRUE(::SystemTimeToFileTime(&st, &ft));
    ULARGE_INTEGER ticks = {{ft.dwLowDateTime, ft.dwHighDateTime}};
    return ticks.QuadPart / kTicksPerDay;
  };
  const Date today{2026, 12, 20};
  const std::uint64_t today_days = date_of(2026, 12, 20);
  for (int year : {1980, 1997, 2000, 2024, 2026, 2027}) {
    for (int month = 1; month <= 12; ++month) {
      const Date call{static_cast<std::int16_t>(year), static_cast<std::int16_t>(month), 28};
      // Both counts are made signed before subtracting, since later dates give negative results:
      // 28 January 2027 is -39.
      EXPECT_EQ(days_back(today, call),
                static_cast<std::int64_t>(today_days) -
                    static_cast<std::int64_t>(
                        date_of(static_cast<WORD>(year), static_cast<WORD>(month), 28)))
          << year << "-" << month;
    }
  }
}

}  // namespace
}  // namespace brivalto::stats
