#include "config/parse_number.h"

namespace brivalto {

std::int16_t parse_number(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Past 32768 every further digit only confirms the saturation.
  std::int32_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > 32768) magnitude = 32768;
  }
  std::int32_t value = negative ? -magnitude : magnitude;
  if (value > INT16_MAX) value = INT16_MAX;
  return static_cast<std::int16_t>(value);
}

}  // namespace brivalto
