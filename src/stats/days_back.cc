#include "stats/days_back.h"

namespace brivalto {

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

std::int32_t days_back(const Date& today, const Date& call) {
  std::int64_t now = day_number(today.year, today.month, today.day);
  std::int64_t then = day_number(call.year, call.month, call.day);
  // Both dates come from 16-bit fields, so the difference fits easily.
  return static_cast<std::int32_t>(now - then);
}

}  // namespace brivalto
