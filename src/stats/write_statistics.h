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
#include "stats/listing.h"

namespace brivalto {

// Reads the direction's history file and replaces its screen file with the
// calls `listing` chooses, reporting each file on the console. False after a
// file failure, whose message has been printed; the old screen is then
// unchanged. A screen written that lists no call gets a hint on standard
// error saying why. `folder` is the run's listing of the screens' directory.
bool write_statistics(Direction direction, const Settings& settings, const Date& today,
                      const Listing& listing, Console& console,
                      platform::FileSystem& fs = platform::system_file_system(),
                      files::FolderListing* folder = nullptr,
                      const std::vector<files::ProtectedFile>* protected_files = nullptr);

}  // namespace brivalto

#endif  // BRIVALTO_STATS_WRITE_STATISTICS_H_
