// Which calls a statistics screen lists.
#ifndef BRIVALTO_STATS_LISTING_H_
#define BRIVALTO_STATS_LISTING_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "config/settings.h"
#include "date.h"
#include "stats/history_record.h"

namespace brivalto {

// A call is listed when its address text equals no ignore entry, byte for
// byte, and it lies no more than the period back. Made once per run: the
// ignore entries are hashed, so each call costs one lookup however long the
// list is.
class Listing {
 public:
  // Refers to the settings' ignore entries, which must outlive it.
  Listing(const Settings& settings, const Date& today);

  // `address` is format_address(record), formed once for the lookup and
  // the row.
  bool lists(const HistoryRecord& record, std::string_view address) const;

 private:
  bool ignored(std::string_view address) const;
  std::uint32_t tag_of(std::uint64_t hash) const;

  const std::vector<std::string>& ignore_list_;
  std::int16_t period_;
  std::int64_t today_;  // day number
  // Open addressing, kept small so that it stays in the cache: a slot holds
  // one more than an entry's index in the ignore list in its low
  // index_bits_, and bits of the entry's hash above them; 0 is a free slot.
  std::vector<std::uint32_t> slots_;
  unsigned slot_shift_ = 0;  // 64 minus the bits that pick a slot
  unsigned index_bits_ = 0;
  // A bit for the top bits of each entry's hash. Most calls come from no
  // entry's address; this bitmap, small enough to stay in the cache while
  // rows are written, turns nearly all of them away without the table.
  std::vector<std::uint64_t> filter_;
  unsigned filter_shift_ = 0;  // 64 minus the bits that pick a filter bit
};

}  // namespace brivalto

#endif  // BRIVALTO_STATS_LISTING_H_
