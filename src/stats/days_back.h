// How many days before today a call lies.
#ifndef BRIVALTO_STATS_DAYS_BACK_H_
#define BRIVALTO_STATS_DAYS_BACK_H_

#include <cstdint>

#include "date.h"

namespace brivalto {

// The number of a day in the proleptic Gregorian calendar (0 is 1 January
// 1970). Month (1 to 12) and day out of range are carried over the way the
// C library's calendar conversion carries them: month 13 is January of the
// next year, day 0 the last day of the month before.
std::int64_t day_number(std::int64_t year, std::int64_t month, std::int64_t day);

// Calendar days from a call's date to today; negative for a call dated
// after today. Counting days rather than dividing seconds keeps a
// daylight-saving change from shifting the count by one.
std::int32_t days_back(const Date& today, const Date& call);

}  // namespace brivalto

#endif  // BRIVALTO_STATS_DAYS_BACK_H_
