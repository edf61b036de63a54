// One statistics screen from one history file.
#ifndef BRIVALTO_STATS_WRITE_STATISTICS_H_
#define BRIVALTO_STATS_WRITE_STATISTICS_H_

#include <vector>

#include "config/settings.h"
#include "console/console.h"
#include "date.h"
#include "files/replacing_file.h"
#include "platform/file_system.h"
#include "stats/direction.h"
#include "stats/listing_rule.h"

namespace brivalto::stats {

// Reads the direction's history file and replaces its screen file with the
// calls `listing` chooses, reporting each file on the console. False after a
// file failure, whose message has been printed; the old screen is then
// unchanged. A screen written that lists no call gets a hint on standard
// error saying why. `folder` is the run's listing of the screens' directory
// (none: the screen's own is listed). `never_written` are the files no
// screen may replace (never_written_files()).
bool write_statistics(Direction direction, const config::Settings& settings, const Date& today,
                      const ListingRule& listing, console::Console& console,
                      platform::FileSystem& fs, files::FolderListing* folder,
                      const std::vector<files::ProtectedFile>& never_written);

// The mailer's two history files and, unless it is empty,
// `configuration_file`: a screen is never written over one of them, however
// it is named. Looked up once for both screens.
std::vector<files::ProtectedFile> never_written_files(const config::Settings& settings,
                                                      platform::FileSystem& fs,
                                                      const std::string& configuration_file);

}  // namespace brivalto::stats

#endif  // BRIVALTO_STATS_WRITE_STATISTICS_H_
