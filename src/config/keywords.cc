#include "config/keywords.h"

namespace brivalto {

namespace {

// Only A to Z fold: the file is code page 437, where other letters are
// not what a locale would take them for.
char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// Every line has a word: it is compared in place, letter by letter, with
// the keywords of its length.
const Keyword* find_keyword(std::string_view word) {
  for (const Keyword& keyword : kKeywords) {
    if (keyword.name.size() != word.size()) continue;
    std::size_t i = 0;
    while (i < word.size() && fold(word[i]) == keyword.name[i]) ++i;
    if (i == word.size()) return &keyword;
  }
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

}  // namespace brivalto
