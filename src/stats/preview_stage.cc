#include "stats/preview_stage.h"

#include <string>
#include <string_view>

#include "console/failure_text.h"
#include "stats/direction.h"
#include "stats/history_file.h"
#include "stats/listing_rule.h"
#include "stats/screen_composer.h"
#include "texts.h"

namespace brivalto::stats {

namespace {

// A screen kept in memory until it is complete, so that standard output
// never holds part of one.
class StringSink final : public ScreenSink {
 public:
  void write(std::string_view bytes) override { bytes_ += bytes; }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

void summarize(console::Console& console, const std::string& screen,
               const config::Settings& settings, const ScreenCounts& counts) {
  std::string line(text::kPreviewSummary);
  line += screen;
  line += text::kPreviewSummaryColon;
  line += listed_of_considered(counts);
  line += text::kPreviewListed;
  line += std::to_string(counts.ignored);
  line += text::kPreviewIgnored;
  line += std::to_string(counts.too_old);
  line += text::kPreviewTooOld;
  line += period_in_days(settings.period);
  line += text::kLineEnd;
  console.write_error(line);
}

// A run's failure message about `history` and its reason, both on
// standard error.
void report_on_error(console::Console& console, std::string_view before, const std::string& history,
                     std::string_view after, const platform::FileFailure& failure) {
  std::string message(before);
  message += history;
  message += after;
  console.write_error(message);
  report_failure(console, failure);
}

// The failure messages of a run, which a run prints on standard output,
// go to standard error with their reasons: standard output holds screens.
bool preview(Direction direction, const ScreenRun& run, console::Console& console,
             files::RunFiles& files) {
  const config::Settings& settings = run.settings;
  const std::string history = history_path(settings, direction);
  HistoryFile calls(files);
  if (!calls.open(history)) {
    report_on_error(console, text::kCannotOpen, history, text::kCannotOpenEnd, calls.failure());
    return false;
  }
  StringSink sink;
  ScreenComposer composer(direction, settings, run.today, run.listing, sink);
  if (!composer.list_calls(calls)) {
    report_on_error(console, text::kReadFailed, history, text::kLineEnd, calls.failure());
    return false;
  }
  calls.close();
  composer.finish();
  console.write(sink.bytes());
  hint_partial_record(console, history, composer.counts());
  hint_empty_screen(console, history, settings, composer.counts());
  summarize(console, screen_path(settings, direction), settings, composer.counts());
  return true;
}

}  // namespace

bool run_preview_stage(const config::Settings& settings, const Date& today,
                       console::Console& console, files::RunFiles& files) {
  const ListingRule listing(settings, today);
  const ScreenRun run{settings, today, listing};
  for (Direction direction : {Direction::kOutgoing, Direction::kIncoming})
    if (!preview(direction, run, console, files)) return false;
  return true;
}

}  // namespace brivalto::stats
