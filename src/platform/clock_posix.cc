// The local date on POSIX systems.
#include <ctime>

#include "platform/clock.h"

namespace brivalto::platform {

Date local_date_today() { return local_date_at(std::time(nullptr)); }

Date local_date_at(std::time_t now) {
  std::tm local{};
  ::localtime_r(&now, &local);
  // tm_year counts from 1900 (206 in 2106); the full year fits the
  // date's 16 bits until 32767.
  return {static_cast<std::int16_t>(local.tm_year + 1900),
          static_cast<std::int16_t>(local.tm_mon + 1), static_cast<std::int16_t>(local.tm_mday)};
}

}  // namespace brivalto::platform
