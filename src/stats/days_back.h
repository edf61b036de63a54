// How many days before today a call lies.
#ifndef BRIVALTO_STATS_DAYS_BACK_H_
#define BRIVALTO_STATS_DAYS_BACK_H_

#include <cstdint>

#include "date.h"

namespace brivalto::stats {

// The number of a day in the proleptic Gregorian calendar (0 is 1 January
// 1970). Month (1 to 12) and day out of range are carried over the way the
// C library's calendar conversion carries them: month 13 is January of the
// next year, day 0 the last day of the month before.
std::int64_t day_number(std::int64_t year, std::int64_t month, std::int64_t day);

// Whether a date lies on or after a first day, told for a real date by
// comparing it with that day's date, and for any other by counting as
// day_number does: the call rows of a long history ask once each.
class DayLimit {
 public:
  explicit DayLimit(std::int64_t first_day);
  bool admits(std::int64_t year, std::int64_t month, std::int64_t day) const {
    // Up to the 28th every month has the day: the date is real.
    if (month >= 1 && month <= 12 && day >= 1 && day <= 28)
      return key(year, month, day) >= first_key_;
    return day_number(year, month, day) >= first_day_;
  }

 private:
  // Orders real dates as their day numbers do.
  static std::int64_t key(std::int64_t year, std::int64_t month, std::int64_t day) {
    return (year * 16 + month) * 32 + day;
  }
  std::int64_t first_day_;
  std::int64_t first_key_;
};

// Calendar days from a call's date to today; negative for a call dated
// after today. Counting days rather than dividing seconds keeps a
// daylight-saving change from shifting the count by one.
std::int32_t days_back(const Date& today, const Date& call);

}  // namespace brivalto::stats

#endif  // BRIVALTO_STATS_DAYS_BACK_H_
