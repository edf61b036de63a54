#include "config/text_list.h"

namespace brivalto::config {

TextList::TextList(std::initializer_list<std::string_view> texts) {
  for (std::string_view text : texts) push_back(text);
}

TextList::TextList(const std::vector<std::string>& texts) {
  for (const std::string& text : texts) push_back(text);
}

void TextList::reserve(std::size_t texts, std::size_t bytes) {
  ends_.reserve(texts);
  bytes_.reserve(bytes);
}

void TextList::push_back(std::string_view text) {
  bytes_.append(text);
  // Taken after the append: "ab", then "c" gives ends 2 and 3.
  ends_.push_back(bytes_.size());
}

std::vector<std::string> TextList::strings() const {
  std::vector<std::string> texts;
  texts.reserve(size());
  for (std::string_view text : *this) texts.emplace_back(text);
  return texts;
}

}  // namespace brivalto::config
