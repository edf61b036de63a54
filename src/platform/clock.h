// The clock: the day of the run.
#ifndef BRIVALTO_PLATFORM_CLOCK_H_
#define BRIVALTO_PLATFORM_CLOCK_H_

#ifndef _WIN32
#include <ctime>
#endif

#include "date.h"

namespace brivalto::platform {

// Today's date in local time.
Date local_date_today();

#ifndef _WIN32
// The date in local time at `now`, a time as the system's clock gives it:
// local_date_today() takes it at the clock's time, the tests at any.
// std::time_t has 64 bits on every build (CMakeLists.txt), so dates after
// January 2038 come out right on 32-bit systems too.
Date local_date_at(std::time_t now);
#endif

}  // namespace brivalto::platform

#endif  // BRIVALTO_PLATFORM_CLOCK_H_
