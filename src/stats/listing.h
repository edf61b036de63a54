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

  bool lists(const HistoryRecord& record) const;

 private:
  bool ignored(std::string_view address) const;

  const std::vector<std::string>& ignore_list_;
  std::int16_t period_;
  std::int64_t today_;  // day number
  // Open addressing: a slot holds half of an entry's hash and one more
  // than its index in the ignore list; 0 is a free slot.
  std::vector<std::uint64_t> slots_;
  unsigned shift_ = 0;  // 64 minus the number of index bits
};

}  // namespace brivalto

#endif  // BRIVALTO_STATS_LISTING_H_
