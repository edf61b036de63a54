#include "stats/listing.h"

#include "stats/days_back.h"

namespace brivalto {

namespace {

// FNV-1a, then spread by a multiplication so that the top bits, which pick
// the slot, depend on every byte.
std::uint64_t hash_of(std::string_view text) {
  std::uint64_t h = 0xCBF29CE484222325u;
  for (char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001B3u;
  }
  return h * 0x9E3779B97F4A7C15u;
}

constexpr std::uint64_t kIndexMask = 0xFFFFFFFFu;

// The lower half of a hash, kept in the slot: the upper half picks the slot.
std::uint64_t tag_of(std::uint64_t hash) { return hash << 32; }

}  // namespace

Listing::Listing(const Settings& settings, const Date& today)
    : ignore_list_(settings.ignore_list),
      period_(settings.period),
      today_(day_number(today.year, today.month, today.day)) {
  if (ignore_list_.empty()) return;
  // At most half the slots in use keeps the runs of taken slots short.
  unsigned bits = 1;
  while ((std::size_t{1} << bits) < 2 * ignore_list_.size()) ++bits;
  shift_ = 64 - bits;
  slots_.assign(std::size_t{1} << bits, 0);
  const std::size_t mask = slots_.size() - 1;
  // Equal entries each take a slot; a lookup stops at the first.
  for (std::size_t i = 0; i < ignore_list_.size(); ++i) {
    std::uint64_t h = hash_of(ignore_list_[i]);
    std::size_t at = static_cast<std::size_t>(h >> shift_);
    while (slots_[at] != 0) at = (at + 1) & mask;
    slots_[at] = tag_of(h) | (i + 1);
  }
}

bool Listing::ignored(std::string_view address) const {
  std::uint64_t h = hash_of(address);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = static_cast<std::size_t>(h >> shift_); slots_[at] != 0;
       at = (at + 1) & mask) {
    std::uint64_t slot = slots_[at];
    if ((slot & ~kIndexMask) == tag_of(h) &&
        ignore_list_[static_cast<std::size_t>(slot & kIndexMask) - 1] == address)
      return true;
  }
  return false;
}

bool Listing::lists(const HistoryRecord& record) const {
  if (!slots_.empty() && ignored(format_address(record).view())) return false;
  // Both day numbers come from 16-bit fields, so the difference fits.
  auto back = static_cast<std::int32_t>(today_ - day_number(record.year, record.month, record.day));
  return back <= period_;
}

}  // namespace brivalto
