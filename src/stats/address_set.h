// A set of address texts, built once and then asked about every call.
#ifndef BRIVALTO_STATS_ADDRESS_SET_H_
#define BRIVALTO_STATS_ADDRESS_SET_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "config/text_list.h"

namespace brivalto::stats {

// The hash the set uses: a few multiplications for a short text.
std::uint64_t address_hash(std::string_view text);

// Collisions on request, for tests: of each hash only the bits in `kept`
// count, and those in `set` are set.
struct HashBits {
  std::uint64_t kept = ~std::uint64_t{0};
  std::uint64_t set = 0;
};

// Holds a text when it equals one of the given texts byte for byte. Each
// question costs one hash and, for nearly every text it does not hold, one
// look at a bitmap of about a byte a text, small enough to stay in the
// cache while rows are written.
class AddressSet {
 public:
  // Refers to `texts`, which must outlive the set unchanged.
  explicit AddressSet(const config::TextList& texts, HashBits bits = {});
  AddressSet(const config::TextList&& texts, HashBits bits = {}) = delete;

  bool contains(std::string_view text) const;
  // How many texts it holds: equal ones count once.
  std::size_t size() const { return held_; }

  // A lookup in two steps: probe() asks for the memory the answer lies in
  // and returns at once, so that the probes of a group of texts wait for
  // memory side by side; contains() then answers for the same text.
  struct Probe {
    std::uint64_t hash;
  };
  Probe probe(std::string_view text) const;
  bool contains(std::string_view text, Probe probe) const;

 private:
  std::uint64_t hash_of(std::string_view text) const;
  std::size_t slot_of(std::uint64_t hash) const;
  std::size_t filter_word_of(std::uint64_t hash) const;
  std::uint64_t filter_bit_of(std::uint64_t hash) const;
  std::uint32_t tag_of(std::uint64_t hash) const;
  // Whether a taken slot holds `text`, whose hash has the tag `tag`.
  bool holds(std::uint32_t slot, std::uint32_t tag, std::string_view text) const;

  const config::TextList& texts_;
  HashBits bits_;
  // Open addressing, kept small so that it stays in the cache: a slot holds
  // one more than a text's index in its low index_bits_, and bits of the
  // text's hash above them; 0 is a free slot.
  std::vector<std::uint32_t> slots_;
  std::size_t held_ = 0;     // slots taken
  unsigned slot_shift_ = 0;  // 64 minus the bits that pick a slot
  unsigned index_bits_ = 0;
  // A bit for the top bits of each text's hash, which turns away nearly
  // every text the set does not hold without a look at the table.
  std::vector<std::uint64_t> filter_;
  unsigned filter_shift_ = 0;  // 64 minus the bits that pick a filter bit
};

}  // namespace brivalto::stats

#endif  // BRIVALTO_STATS_ADDRESS_SET_H_
