#include "stats/screen_composer.h"

#include <algorithm>
#include <cstddef>

#include "console/failure_text.h"
#include "stats/screen_layout.h"
#include "texts.h"

namespace brivalto::stats {

namespace {

// Rows are handed to the sink in batches of about this many bytes: large
// enough that a screen file writes them without copying, and that the file
// system sees few writes.
constexpr std::size_t kRowBatch = std::size_t{1} << 18;
// Calls looked up together.
constexpr std::size_t kGroup = 64;

}  // namespace

ScreenComposer::ScreenComposer(Direction direction, const config::Settings& settings,
                               const Date& today, const ListingRule& listing, ScreenSink& out)
    : settings_(settings),
      listing_(listing),
      out_(out),
      batch_(screen_header(direction, settings.bbs_name, today)) {}

bool ScreenComposer::list_calls(HistoryFile& calls) {
  // Rows go out in batches that begin with what came before them. A screen
  // of up to a batch is put together whole, in room made for it at once,
  // and handed over in one piece.
  calls.position(settings_.maximum);
  counts_.held = calls.held();
  counts_.trailing_bytes = calls.trailing_bytes();
  counts_.considered = calls.remaining();
  const std::size_t lines =
      static_cast<std::size_t>(std::max<std::int64_t>(calls.remaining(), kMinimumRows));
  // A full batch, its last row and the footer fit too.
  batch_.reserve(std::min(kRowBatch + 3 * kLineRoom, batch_.size() + (lines + 3) * kLineRoom));
  // Calls are looked up a group at a time: each lookup is begun as its
  // address is formed, and they all wait for memory side by side.
  HistoryRecord group[kGroup];
  AddressText addresses[kGroup];
  AddressSet::Probe probes[kGroup];
  ListingRule::Verdict verdicts[kGroup];
  for (std::size_t count = kGroup; count == kGroup;) {
    for (count = 0; count < kGroup && calls.next(group[count]); ++count) {
      addresses[count] = format_address(group[count]);
      probes[count] = listing_.probe(addresses[count].view());
    }
    for (std::size_t i = 0; i < count; ++i)
      verdicts[i] = listing_.verdict(group[i], addresses[i].view(), probes[i]);
    for (std::size_t i = 0; i < count; ++i) {
      if (verdicts[i] == ListingRule::Verdict::kIgnored) ++counts_.ignored;
      if (verdicts[i] == ListingRule::Verdict::kTooOld) ++counts_.too_old;
      if (verdicts[i] != ListingRule::Verdict::kListed) continue;
      screen_call_row(group[i], addresses[i].view(), batch_);
      ++counts_.listed;
      if (batch_.size() >= kRowBatch) {
        out_.write(batch_);
        batch_.clear();
      }
    }
  }
  return !calls.read_failed();
}

void ScreenComposer::finish() {
  for (std::int64_t rows = counts_.listed; rows < kMinimumRows; ++rows)
    batch_ += screen_empty_row();
  batch_ += screen_footer();
  out_.write(batch_);
  batch_.clear();
}

std::string period_in_days(std::int16_t period) {
  return std::to_string(period) +
         std::string(period == 1 || period == -1 ? text::kDay : text::kDays);
}

std::string listed_of_considered(const ScreenCounts& counts) {
  std::string words = std::to_string(counts.listed);
  const std::string considered = std::to_string(counts.considered);
  const std::string held = std::to_string(counts.held);
  if (counts.considered == counts.held || counts.considered == 0) {
    // All were considered, or none: the maximum says why then.
    words += text::kCountOf;
    words += held;
    words += counts.held == 1 ? text::kCountCall : text::kCountCalls;
  } else if (counts.considered == 1) {
    words += text::kCountOfLastOne;
    words += held;
    words += text::kCountCallsHeld;
  } else {
    words += text::kCountOfLast;
    words += considered;
    words += text::kCountOfThe;
    words += held;
    words += text::kCountCallsHeld;
  }
  return words;
}

void hint_partial_record(console::Console& console, const std::string& history,
                         const ScreenCounts& counts) {
  if (counts.trailing_bytes <= 0) return;
  console::write_hint(
      console, {history, text::kHintPartialRecord, std::to_string(counts.trailing_bytes),
                counts.trailing_bytes == 1 ? text::kHintPartialByte : text::kHintPartialBytes,
                text::kHintPartialRecordEnd});
}

void hint_empty_screen(console::Console& console, const std::string& history,
                       const config::Settings& settings, const ScreenCounts& counts) {
  if (counts.listed > 0) return;
  std::string line = listed_of_considered(counts);
  line += text::kHintEmptyFrom;
  line += history;
  line += text::kHintEmptyListed;
  if (counts.held == 0) {
    line += text::kHintEmptyNoCalls;
  } else if (counts.considered == 0) {
    line += text::kHintEmptyMaximum;
    line += std::to_string(settings.maximum);
  } else {
    if (counts.too_old > 0) {
      line += std::to_string(counts.too_old);
      line += counts.too_old == 1 ? text::kHintEmptyTooOldOne : text::kHintEmptyTooOld;
      line += period_in_days(settings.period);
    }
    if (counts.too_old > 0 && counts.ignored > 0) line += text::kHintEmptyAnd;
    if (counts.ignored > 0) {
      line += std::to_string(counts.ignored);
      line += counts.ignored == 1 ? text::kHintEmptyIgnoredOne : text::kHintEmptyIgnored;
    }
  }
  console::write_hint(console, {line});
}

}  // namespace brivalto::stats
