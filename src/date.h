// A calendar date as people write it. Both the day of the run and the date
// of a call use it, so nothing converts between conventions.
#ifndef BRIVALTO_DATE_H_
#define BRIVALTO_DATE_H_

#include <cstdint>

namespace brivalto {

struct Date {
  std::int16_t year;   // full year: 1997
  std::int16_t month;  // 1 to 12
  std::int16_t day;    // 1 to 31
};

}  // namespace brivalto

#endif  // BRIVALTO_DATE_H_
