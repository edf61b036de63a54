// The clock: the day of the run.
#ifndef BRIVALTO_PLATFORM_CLOCK_H_
#define BRIVALTO_PLATFORM_CLOCK_H_

#include "date.h"

namespace brivalto::platform {

// Today's date in local time.
Date local_date_today();

}  // namespace brivalto::platform

#endif  // BRIVALTO_PLATFORM_CLOCK_H_
