// Number values of the configuration file.
#ifndef BRIVALTO_CONFIG_PARSE_NUMBER_H_
#define BRIVALTO_CONFIG_PARSE_NUMBER_H_

#include <cstdint>
#include <string_view>

namespace brivalto {

// Reads a decimal integer: blanks and tabs skipped, an optional sign, digits
// up to the first other character; no digits give 0. A value outside the
// 16-bit range gives the nearer bound rather than a wrapped, unrelated one.
std::int16_t parse_number(std::string_view text);

}  // namespace brivalto

#endif  // BRIVALTO_CONFIG_PARSE_NUMBER_H_
