// One statistics screen from one history file.
#ifndef BRIVALTO_STATS_WRITE_STATISTICS_H_
#define BRIVALTO_STATS_WRITE_STATISTICS_H_

#include <string>

#include "config/settings.h"
#include "console/console.h"
#include "date.h"
#include "files/run_files.h"
#include "stats/direction.h"
#include "stats/screen_composer.h"

namespace brivalto::stats {

// Reads the direction's history file and replaces its screen file with the
// calls the listing rule chooses, reporting each file on the console. False
// after a file failure, whose message has been printed; the old screen is
// then unchanged. A screen written that lists no call gets a hint on
// standard error saying why. No screen replaces one of the run's files
// never written (keep_from_screens()).
bool write_statistics(Direction direction, const ScreenRun& run, console::Console& console,
                      files::RunFiles& files);

// The mailer's two history files and, unless it is empty,
// `configuration_file`: a screen is never written over one of them, however
// it is named. Looked up once, for both screens.
void keep_from_screens(const config::Settings& settings, const std::string& configuration_file,
                       files::RunFiles& files);

}  // namespace brivalto::stats

#endif  // BRIVALTO_STATS_WRITE_STATISTICS_H_
