#include "stats/days_back.h"

namespace brivalto::stats {

namespace {

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Days from 1970-01-01 to the first of a month; month 1 to 12.
std::int64_t days_from_civil(std::int64_t y, std::int64_t m) {
  y -= m <= 2 ? 1 : 0;
  std::int64_t era = floor_div(y, 400);
  std::int64_t yoe = y - era * 400;
  std::int64_t mp = (m + 9) % 12;
  std::int64_t doy = (153 * mp + 2) / 5;  // day 1 of the month
  std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

std::int64_t day_number(std::int64_t year, std::int64_t month, std::int64_t day) {
  std::int64_t carry = floor_div(month - 1, 12);
  return days_from_civil(year + carry, month - carry * 12) + (day - 1);
}

DayLimit::DayLimit(std::int64_t first_day) : first_day_(first_day) {
  // The date of the day (the inverse of days_from_civil).
  const std::int64_t z = first_day + 719468;
  const std::int64_t era = floor_div(z, 146097);
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  first_key_ = key(year, month, day);
}

std::int32_t days_back(const Date& today, const Date& call) {
  std::int64_t now = day_number(today.year, today.month, today.day);
  std::int64_t then = day_number(call.year, call.month, call.day);
  // Both dates come from 16-bit fields, so the difference fits easily.
  return static_cast<std::int32_t>(now - then);
}

}  // namespace brivalto::stats
