#include "stats/statistics_stage.h"

#include <vector>

#include "stats/direction.h"
#include "stats/write_statistics.h"
#include "texts.h"

namespace brivalto {

bool run_statistics_stage(const Settings& settings, const Date& today, Console& console,
                          platform::FileSystem& fs, const std::string& configuration_file) {
  const Listing listing(settings, today);
  // Both screens mostly lie in one directory: it is listed once.
  files::FolderListing folder;
  // The mailer's own files and the configuration are never written,
  // whatever a screen is called.
  std::vector<files::ProtectedFile> kept;
  for (Direction direction : {Direction::kOutgoing, Direction::kIncoming})
    kept.push_back(
        files::protect(fs, history_path(settings, direction), platform::Failure::kProtected));
  if (!configuration_file.empty())
    kept.push_back(files::protect(fs, configuration_file, platform::Failure::kConfiguration));
  console.write(text::kMakingOutbound);
  if (!write_statistics(Direction::kOutgoing, settings, today, listing, console, fs, &folder,
                        &kept))
    return false;
  console.write(text::kMakingInbound);
  if (!write_statistics(Direction::kIncoming, settings, today, listing, console, fs, &folder,
                        &kept))
    return false;
  console.write(text::kDone);
  return true;
}

}  // namespace brivalto
