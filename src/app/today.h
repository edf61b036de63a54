// The day of the run.
#ifndef BRIVALTO_APP_TODAY_H_
#define BRIVALTO_APP_TODAY_H_

#include <cstdint>

namespace brivalto {

// Taken once at start, as the C library's local calendar time gives it.
struct Today {
  std::int16_t day;    // 1 to 31
  std::int16_t month;  // 0 to 11, January is 0
  std::int16_t year;   // years since 1900: 97 for 1997, 100 for 2000
};

// Today's local date from the system clock.
Today today_from_clock();

}  // namespace brivalto

#endif  // BRIVALTO_APP_TODAY_H_
