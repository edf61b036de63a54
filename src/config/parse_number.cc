/*
 * Turns a configuration value's text into a 16-bit number in one pass, going to the nearer bound
 * instead of wrapping, and notes whether digits were seen.
 */
#include "config/parse_number.h"

namespace brivalto::config {

NumberReading read_number(std::string_view text) {
  NumberReading reading;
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
    reading.has_digits = true;
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > 32768) {
      magnitude = 32768;
      reading.clamped = true;
    }
  }
  // A magnitude of 32768 fits only with a minus sign: -32768 stays unclamped, while +32768 is
  // lowered to 32767 below.
  std::int32_t value = negative ? -magnitude : magnitude;
  if (value > INT16_MAX) {
    value = INT16_MAX;
    reading.clamped = true;
  }
  reading.value = static_cast<std::int16_t>(value);
  return reading;
}

}  // namespace brivalto::config
