/*
 * Narrows the platform's local date to 16-bit fields.
 */
#include "app/today.h"

#include "platform/platform.h"

namespace brivalto {

Today today_from_clock() {
  platform::LocalDate date = platform::local_date_today();
  // Filled by position: swapping day and month would still compile.
  return {static_cast<std::int16_t>(date.day), static_cast<std::int16_t>(date.month),
          static_cast<std::int16_t>(date.years_since_1900)};
}

}  // namespace brivalto
