#include "config/keywords.h"

#include <cstdint>

namespace brivalto::config {

namespace {

// The bytes of `text`, the first in the lowest byte, the rest zero.
constexpr std::uint64_t packed(std::string_view text) {
  std::uint64_t word = 0;
  for (std::size_t i = text.size(); i-- > 0;)
    word = word << 8 | static_cast<unsigned char>(text[i]);
  return word;
}

constexpr std::uint64_t kOnes = 0x0101010101010101u;

// Only A to Z fold, to a to z: the file is code page 437, where other
// letters are not what a locale would take them for. Eight bytes at once: a
// byte's high bit says whether its lower seven bits lie from 'A' to 'Z',
// and bytes of 0x80 and above are left as they are.
constexpr std::uint64_t folded(std::uint64_t word) {
  const std::uint64_t low = word & (0x7F * kOnes);
  const std::uint64_t from_a = low + (0x80 - 'A') * kOnes;
  const std::uint64_t past_z = low + (0x80 - 'Z' - 1) * kOnes;
  const std::uint64_t upper = from_a & ~past_z & ~word & (0x80 * kOnes);
  return word | upper >> 2;
}

// The names packed, in the order they are tried: the one keyword a file
// repeats, thousands of times over, first.
struct PackedNames {
  std::uint64_t name[kKeywordCount];
  std::size_t size[kKeywordCount];
  std::size_t index[kKeywordCount];
};

constexpr PackedNames packed_names() {
  PackedNames names{};
  std::size_t at = 0;
  for (bool repeated : {true, false}) {
    for (std::size_t k = 0; k < kKeywordCount; ++k) {
      const Keyword& keyword = kKeywords[k];
      if ((keyword.kind == ValueKind::kIgnoreEntry) != repeated) continue;
      // Each name fits in one word, so that a line's word is compared whole;
      // a longer word can spell none.
      if (keyword.name.empty() || keyword.name.size() > sizeof(std::uint64_t))
        throw "a keyword empty or longer than a packed word";
      names.name[at] = packed(keyword.name);
      names.size[at] = keyword.name.size();
      names.index[at] = k;
      ++at;
    }
  }
  return names;
}

constexpr PackedNames kPackedNames = packed_names();

}  // namespace

// Every line has a word, so this is asked once a line: the word is folded
// once and compared a whole word at a time.
const Keyword* find_keyword(std::string_view word) {
  if (word.empty() || word.size() > sizeof(std::uint64_t)) return nullptr;
  const std::uint64_t key = folded(packed(word));
  for (std::size_t k = 0; k < kKeywordCount; ++k)
    if (kPackedNames.name[k] == key && kPackedNames.size[k] == word.size())
      return &kKeywords[kPackedNames.index[k]];
  return nullptr;
}

std::string keyword_list() {
  std::string list;
  for (const Keyword& keyword : kKeywords) {
    if (!list.empty()) list += text::kListSeparator;
    list += keyword.name;
  }
  return list;
}

}  // namespace brivalto::config
