#include "stats/address_set.h"

#include <algorithm>
#include <cstring>

namespace brivalto::stats {

namespace {

std::uint64_t load(const char* p, std::size_t n) {
  std::uint64_t word = 0;
  std::memcpy(&word, p, n);
  return word;
}

std::uint64_t mix(std::uint64_t a, std::uint64_t b) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
  std::uint64_t h = (a ^ (b * kMultiplier)) * kMultiplier;
  return h ^ (h >> 29);
}

// Addresses are short: a text is taken eight bytes at a time, its last
// word overlapping the one before where the length is no multiple of eight,
// so that a hash costs a few multiplications rather than one a byte. The
// final multiplication spreads every bit into the top ones, which pick the
// slot.
std::uint64_t hash_text(std::string_view text) {
  const char* p = text.data();
  const std::size_t n = text.size();
  std::uint64_t h;
  if (n >= 8) {
    h = load(p + n - 8, 8);
    for (std::size_t i = 0; i + 8 < n; i += 8) h = mix(h, load(p + i, 8));
  } else if (n >= 4) {
    h = mix(load(p, 4), load(p + n - 4, 4));
  } else {
    h = mix(n > 0 ? load(p, n) : 0, 0);
  }
  return mix(h, n) * 0xD6E8FEB86659FD93u;
}

}  // namespace

std::uint64_t address_hash(std::string_view text) { return hash_text(text); }

AddressSet::AddressSet(const config::TextList& texts, HashBits bits) : texts_(texts), bits_(bits) {
  if (texts_.empty()) return;
  // Slot bits: at most four slots in five in use keeps the runs of taken
  // slots short and the table small enough to stay in the cache. Index
  // bits: enough for the text count; the rest hold the tag.
  unsigned slot_bits = 1;
  while ((std::size_t{1} << slot_bits) / 5 * 4 < texts_.size()) ++slot_bits;
  index_bits_ = 1;
  while (index_bits_ < 32 && (std::uint64_t{1} << index_bits_) <= texts_.size()) ++index_bits_;
  slot_shift_ = 64 - slot_bits;
  slots_.assign(std::size_t{1} << slot_bits, 0);
  // Eight filter bits a text: about one text in ten that the set does not
  // hold gets past the filter.
  const unsigned filter_bits = std::max(slot_bits + 3, 6u);
  filter_shift_ = 64 - filter_bits;
  filter_.assign(std::size_t{1} << (filter_bits - 6), 0);
  const std::size_t mask = slots_.size() - 1;
  // A group's hashes first, each asking for its slot's cache line, then
  // the group's inserts: the table's misses overlap instead of queueing.
  // A text equal to one held already is held once: equal texts each in a
  // slot of their own made one run of them, walked whole by every insert.
  constexpr std::size_t kGroup = 16;
  std::uint64_t hashes[kGroup];
  for (std::size_t first = 0; first < texts_.size(); first += kGroup) {
    const std::size_t count = std::min(kGroup, texts_.size() - first);
    for (std::size_t i = 0; i < count; ++i) {
      hashes[i] = hash_of(texts_[first + i]);
      __builtin_prefetch(&slots_[slot_of(hashes[i])], 1);
      __builtin_prefetch(&filter_[filter_word_of(hashes[i])], 1);
    }
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint64_t h = hashes[i];
      filter_[filter_word_of(h)] |= filter_bit_of(h);
      const std::uint32_t tag = tag_of(h);
      std::size_t at = slot_of(h);
      while (slots_[at] != 0 && !holds(slots_[at], tag, texts_[first + i])) at = (at + 1) & mask;
      if (slots_[at] != 0) continue;
      slots_[at] = tag | static_cast<std::uint32_t>(first + i + 1);
      ++held_;
    }
  }
}

std::uint64_t AddressSet::hash_of(std::string_view text) const {
  return (hash_text(text) & bits_.kept) | bits_.set;
}

// The top bits of a hash pick its slot and its filter bit. There are as
// many as the tables' sizes need, which a size_t holds, so the index fits
// one also where a size_t has 32 bits and the hash 64.
std::size_t AddressSet::slot_of(std::uint64_t hash) const {
  return static_cast<std::size_t>(hash >> slot_shift_);
}

std::size_t AddressSet::filter_word_of(std::uint64_t hash) const {
  return static_cast<std::size_t>((hash >> filter_shift_) >> 6);
}

std::uint64_t AddressSet::filter_bit_of(std::uint64_t hash) const {
  return std::uint64_t{1} << ((hash >> filter_shift_) & 63);
}

std::uint32_t AddressSet::tag_of(std::uint64_t hash) const {
  // The low bits of the hash: the high ones chose the slot already.
  return index_bits_ >= 32 ? 0 : static_cast<std::uint32_t>(hash << index_bits_);
}

AddressSet::Probe AddressSet::probe(std::string_view text) const {
  if (slots_.empty()) return {0};
  const std::uint64_t h = hash_of(text);
  __builtin_prefetch(&filter_[filter_word_of(h)]);
  return {h};
}

bool AddressSet::contains(std::string_view text) const { return contains(text, probe(text)); }

bool AddressSet::contains(std::string_view text, Probe probe) const {
  if (slots_.empty()) return false;
  const std::uint64_t h = probe.hash;
  if ((filter_[filter_word_of(h)] & filter_bit_of(h)) == 0) return false;
  const std::uint32_t tag = tag_of(h);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = slot_of(h); slots_[at] != 0; at = (at + 1) & mask)
    if (holds(slots_[at], tag, text)) return true;
  return false;
}

bool AddressSet::holds(std::uint32_t slot, std::uint32_t tag, std::string_view text) const {
  const std::uint32_t index_mask =
      index_bits_ >= 32 ? 0xFFFFFFFFu : (std::uint32_t{1} << index_bits_) - 1;
  return (slot & ~index_mask) == tag && texts_[(slot & index_mask) - 1] == text;
}

}  // namespace brivalto::stats
