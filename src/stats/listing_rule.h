// Which calls a statistics screen lists.
#ifndef BRIVALTO_STATS_LISTING_RULE_H_
#define BRIVALTO_STATS_LISTING_RULE_H_

#include <cstdint>
#include <string_view>

#include "config/settings.h"
#include "date.h"
#include "stats/address_set.h"
#include "stats/days_back.h"
#include "stats/history_record.h"

namespace brivalto::stats {

// The rule for one run's settings and day: a call is listed when its
// address text equals no ignore entry and it lies no more than the period
// back.
class ListingRule {
 public:
  // Refers to the settings' ignore entries, which must outlive it.
  ListingRule(const config::Settings& settings, const Date& today);

  // Why a call is listed or not. The ignore test comes first: a call that
  // is ignored and too old counts as ignored.
  enum class Verdict : unsigned char { kListed, kIgnored, kTooOld };

  // `address` is format_address(record), formed once for the lookup and
  // the row.
  bool lists(const HistoryRecord& record, std::string_view address) const;
  // The same with the address's lookup begun ahead (see AddressSet::probe).
  AddressSet::Probe probe(std::string_view address) const { return ignored_.probe(address); }
  bool lists(const HistoryRecord& record, std::string_view address, AddressSet::Probe probe) const {
    return verdict(record, address, probe) == Verdict::kListed;
  }
  Verdict verdict(const HistoryRecord& record, std::string_view address,
                  AddressSet::Probe probe) const;

 private:
  AddressSet ignored_;
  DayLimit first_day_;  // the period's first day: today minus the period
};

}  // namespace brivalto::stats

#endif  // BRIVALTO_STATS_LISTING_RULE_H_
