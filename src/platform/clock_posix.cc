// The local date on POSIX systems.
#include <ctime>

#include "platform/clock.h"

namespace brivalto::platform {

Date local_date_today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return {static_cast<std::int16_t>(local.tm_year + 1900),
          static_cast<std::int16_t>(local.tm_mon + 1), static_cast<std::int16_t>(local.tm_mday)};
}

}  // namespace brivalto::platform
