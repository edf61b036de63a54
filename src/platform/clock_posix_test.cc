// Today's date from the clock, after 2038 too: std::time_t has 64 bits on
// every build, 32-bit ones included (CMakeLists.txt).
#include <cstdint>
#include <ctime>

#include "gtest/gtest.h"
#include "platform/clock.h"
#include "support.h"

namespace brivalto::platform {
namespace {

// Seconds since 1970 in UTC, as the clock gives them.
constexpr std::int64_t k2040June15Noon = 2223374400;
constexpr std::int64_t k2040December31At2330 = 2240609400;
// After 7 February 2106, the last second an unsigned 32-bit count holds.
constexpr std::int64_t k2106June15Noon = 4306046400;
constexpr std::int64_t k2106December31At2330 = 4323281400;

void expect_date(const Date& date, int year, int month, int day) {
  EXPECT_EQ(date.year, year);
  EXPECT_EQ(date.month, month);
  EXPECT_EQ(date.day, day);
}

TEST(Clock, TodayIn2040And2106) {
  EXPECT_EQ(sizeof(std::time_t), 8u) << "32-bit time: the build lacks _TIME_BITS=64";
  testing::ScopedTimeZone zone("UTC0");
  expect_date(local_date_at(static_cast<std::time_t>(k2040June15Noon)), 2040, 6, 15);
  expect_date(local_date_at(static_cast<std::time_t>(k2106June15Noon)), 2106, 6, 15);
}

TEST(Clock, TheDateIsTheLocalOneAfter2038Too) {
  // Central European time, an hour ahead of UTC in winter, spelled out so
  // that no time zone database is needed: half past eleven at night in UTC
  // is already the next year there.
  testing::ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
  expect_date(local_date_at(static_cast<std::time_t>(k2040December31At2330)), 2041, 1, 1);
  expect_date(local_date_at(static_cast<std::time_t>(k2106December31At2330)), 2107, 1, 1);
  // Summer time, two hours ahead: noon is still the same day.
  expect_date(local_date_at(static_cast<std::time_t>(k2106June15Noon)), 2106, 6, 15);
}

TEST(Clock, TodayIsTheDateAtTheClocksTime) {
  const Date before = local_date_at(std::time(nullptr));
  const Date today = local_date_today();
  const Date after = local_date_at(std::time(nullptr));
  // Midnight may pass while it is read.
  auto same = [](const Date& a, const Date& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day;
  };
  EXPECT_TRUE(same(today, before) || same(today, after))
      << today.year << "-" << today.month << "-" << today.day;
}

}  // namespace
}  // namespace brivalto::platform
