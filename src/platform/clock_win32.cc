// The local date on Windows.
#include "platform/clock.h"
#include "platform/windows_preamble_win32.h"

namespace brivalto::platform {

Date local_date_today() {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  // GetLocalTime() gives the full year and counts months from 1, so nothing is added as with
  // std::tm.
  return {static_cast<std::int16_t>(now.wYear), static_cast<std::int16_t>(now.wMonth),
          static_cast<std::int16_t>(now.wDay)};
}

}  // namespace brivalto::platform
