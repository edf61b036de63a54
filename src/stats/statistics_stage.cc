/*
 * Makes both screens under one listing rule built for one day. The files no screen may replace are
 * registered first, then each direction runs in turn, and the closing text is reached only if both
 * succeeded.
 */
#include "stats/statistics_stage.h"

#include "stats/direction.h"
#include "stats/write_statistics.h"
#include "texts.h"

namespace brivalto::stats {

bool run_statistics_stage(const config::Settings& settings, const Date& today,
                          console::Console& console, files::RunFiles& files,
                          const std::string& configuration_file) {
  const ListingRule listing(settings, today);
  const ScreenRun run{settings, today, listing};
  // Must precede both writes: either screen path could name one of these files.
  keep_from_screens(settings, configuration_file, files);
  console.write(text::kMakingOutbound);
  if (!write_statistics(Direction::kOutgoing, run, console, files)) return false;
  console.write(text::kMakingInbound);
  if (!write_statistics(Direction::kIncoming, run, console, files)) return false;
  console.write(text::kDone);
  return true;
}

}  // namespace brivalto::stats
