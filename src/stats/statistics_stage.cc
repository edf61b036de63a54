#include "stats/statistics_stage.h"

#include <vector>

#include "stats/direction.h"
#include "stats/write_statistics.h"
#include "texts.h"

namespace brivalto::stats {

bool run_statistics_stage(const config::Settings& settings, const Date& today,
                          console::Console& console, platform::FileSystem& fs,
                          const std::string& configuration_file) {
  const ListingRule listing(settings, today);
  // Both screens mostly lie in one directory: it is listed once.
  files::FolderListing folder;
  const std::vector<files::ProtectedFile> kept =
      never_written_files(settings, fs, configuration_file);
  console.write(text::kMakingOutbound);
  if (!write_statistics(Direction::kOutgoing, settings, today, listing, console, fs, &folder, kept))
    return false;
  console.write(text::kMakingInbound);
  if (!write_statistics(Direction::kIncoming, settings, today, listing, console, fs, &folder, kept))
    return false;
  console.write(text::kDone);
  return true;
}

}  // namespace brivalto::stats
