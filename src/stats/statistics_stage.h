// Both screens, outgoing first.
#ifndef BRIVALTO_STATS_STATISTICS_STAGE_H_
#define BRIVALTO_STATS_STATISTICS_STAGE_H_

#include <string>

#include "config/settings.h"
#include "console/console.h"
#include "date.h"
#include "files/run_files.h"

namespace brivalto::stats {

// Writes the outgoing and then the incoming screen and prints "Fertig".
// A file failure stops it at once: false, and no later screen is touched.
// `configuration_file` is never written, as the mailer's files are not
// (empty: none).
bool run_statistics_stage(const config::Settings& settings, const Date& today,
                          console::Console& console, files::RunFiles& files,
                          const std::string& configuration_file);

}  // namespace brivalto::stats

#endif  // BRIVALTO_STATS_STATISTICS_STAGE_H_
