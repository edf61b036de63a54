// Number values of the configuration file.
#ifndef BRIVALTO_CONFIG_PARSE_NUMBER_H_
#define BRIVALTO_CONFIG_PARSE_NUMBER_H_

#include <cstdint>
#include <string_view>

namespace brivalto::config {

// A number value as read, with what a hint needs to know about it.
struct NumberReading {
  std::int16_t value = 0;
  bool has_digits = false;  // false: the value is 0 whatever was written
  bool clamped = false;     // the written number lay outside the 16-bit range
};

// Reads a decimal integer: blanks and tabs skipped, an optional sign, digits
// up to the first other character; no digits give 0. A value outside the
// 16-bit range gives the nearer bound rather than a wrapped, unrelated one.
NumberReading read_number(std::string_view text);

inline std::int16_t parse_number(std::string_view text) { return read_number(text).value; }

}  // namespace brivalto::config

#endif  // BRIVALTO_CONFIG_PARSE_NUMBER_H_
