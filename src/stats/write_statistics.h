// One statistics screen from one history file.
#ifndef BRIVALTO_STATS_WRITE_STATISTICS_H_
#define BRIVALTO_STATS_WRITE_STATISTICS_H_

#include "date.h"
#include "config/settings.h"
#include "console/console.h"
#include "stats/direction.h"
#include "stats/history_record.h"

namespace brivalto {

// Whether a call belongs on the screen: its address is on no ignore entry
// and it lies no more than the period back.
bool is_listed(const HistoryRecord& record, const Settings& settings, const Date& today);

// Reads the direction's history file and replaces its screen file with the
// calls chosen, reporting each file on the console. False after a file
// failure, whose message has been printed; the old screen is then unchanged.
bool write_statistics(Direction direction, const Settings& settings, const Date& today,
                      Console& console);

}  // namespace brivalto

#endif  // BRIVALTO_STATS_WRITE_STATISTICS_H_
