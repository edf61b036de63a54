#include "stats/statistics_stage.h"

#include "stats/write_statistics.h"
#include "texts.h"

namespace brivalto {

bool run_statistics_stage(const Settings& settings, const Date& today, Console& console,
                          platform::FileSystem& fs) {
  const Listing listing(settings, today);
  // Both screens mostly lie in one directory: it is listed once.
  platform::FolderListing folder;
  console.write(text::kMakingOutbound);
  if (!write_statistics(Direction::kOutgoing, settings, today, listing, console, fs, &folder))
    return false;
  console.write(text::kMakingInbound);
  if (!write_statistics(Direction::kIncoming, settings, today, listing, console, fs, &folder))
    return false;
  console.write(text::kDone);
  return true;
}

}  // namespace brivalto
