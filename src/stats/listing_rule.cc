/*
 * Judges calls against the ignore entries and the first day of the period, both fixed at
 * construction.
 */
#include "stats/listing_rule.h"

namespace brivalto::stats {

// The period is subtracted once here: 20 December with a period of 7 gives 13 December, and each
// call is then compared with that day.
ListingRule::ListingRule(const config::Settings& settings, const Date& today)
    : ignored_(settings.ignore_list),
      first_day_(day_number(today.year, today.month, today.day) - settings.period) {}

bool ListingRule::lists(const HistoryRecord& record, std::string_view address) const {
  return lists(record, address, probe(address));
}

ListingRule::Verdict ListingRule::verdict(const HistoryRecord& record, std::string_view address,
                                          AddressSet::Probe probe) const {
  if (ignored_.contains(address, probe)) return Verdict::kIgnored;
  // No more than the period back: on or after the period's first day.
  if (!first_day_.admits(record.year, record.month, record.day)) return Verdict::kTooOld;
  return Verdict::kListed;
}

}  // namespace brivalto::stats
