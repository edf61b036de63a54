// One statistics screen laid out from one history file, for whatever
// receives it: the screen file a run replaces, or standard output for a
// preview. Both take the same calls through the same listing rule and
// layout, so a preview shows the very bytes a run writes.
#ifndef BRIVALTO_STATS_SCREEN_COMPOSER_H_
#define BRIVALTO_STATS_SCREEN_COMPOSER_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "console/console.h"
#include "date.h"
#include "stats/direction.h"
#include "stats/history_file.h"
#include "stats/listing_rule.h"

namespace brivalto::stats {

// What both screens of a run are made from, and the rule built from it once
// for both.
struct ScreenRun {
  const config::Settings& settings;
  const Date& today;
  const ListingRule& listing;
};

// Receives a screen's bytes in order, in pieces.
class ScreenSink {
 public:
  virtual ~ScreenSink() = default;
  virtual void write(std::string_view bytes) = 0;
};

// What a screen made of its history file's calls.
struct ScreenCounts {
  std::int64_t held = 0;        // records after the first, which is never listed
  std::int64_t considered = 0;  // the last `maximal` of them
  std::int64_t listed = 0;
  std::int64_t ignored = 0;         // by an ignore entry
  std::int64_t too_old = 0;         // further back than the period
  std::int64_t trailing_bytes = 0;  // after the last whole record, never read
};

class ScreenComposer {
 public:
  ScreenComposer(Direction direction, const config::Settings& settings, const Date& today,
                 const ListingRule& listing, ScreenSink& out);
  ScreenComposer(const ScreenComposer&) = delete;
  ScreenComposer& operator=(const ScreenComposer&) = delete;

  // Positions `calls`, which is open, for the settings' maximum, and lays
  // out the header and a row for each call the listing lists. False when a
  // read failed: what `out` got then is part of a screen, never to be used.
  bool list_calls(HistoryFile& calls);
  // The empty rows up to the minimum and the footer; `out` then has the
  // whole screen.
  void finish();
  const ScreenCounts& counts() const { return counts_; }

 private:
  const config::Settings& settings_;
  const ListingRule& listing_;
  ScreenSink& out_;
  std::string batch_;  // what `out` has not been handed yet
  ScreenCounts counts_;
};

// After a screen that lists no call, a hint on standard error: how many
// calls `history` held and why none of them is listed.
void hint_empty_screen(console::Console& console, const std::string& history,
                       const config::Settings& settings, const ScreenCounts& counts);

// After a history whose end is no whole record, a hint on standard error:
// how many bytes are left over, and what may have cut them.
void hint_partial_record(console::Console& console, const std::string& history,
                         const ScreenCounts& counts);

// "12 von 50 Anrufen", the calls considered with how many were listed, and
// how many the file held where the maximum left some out; code page 437.
std::string listed_of_considered(const ScreenCounts& counts);
// "30 Tage" or "1 Tag", the period in days.
std::string period_in_days(std::int16_t period);

}  // namespace brivalto::stats

#endif  // BRIVALTO_STATS_SCREEN_COMPOSER_H_
