// Signed decimal numbers written straight into a caller's bytes. A row and
// an address are formed for every call listed, so this does without
// divisions where it can and stays small enough to be inlined.
#ifndef BRIVALTO_STATS_DECIMAL_H_
#define BRIVALTO_STATS_DECIMAL_H_

#include <cstddef>

namespace brivalto {

namespace decimal_detail {

inline constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline unsigned long magnitude_of(long value) {
  return value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
}

}  // namespace decimal_detail

// Characters `value` takes in signed decimal.
inline std::size_t decimal_length(long value) {
  const unsigned long magnitude = decimal_detail::magnitude_of(value);
  std::size_t length = value < 0 ? 2 : 1;
  // 10^19 is the largest power of ten an unsigned long of 64 bits holds.
  unsigned long bound = 10;
  for (std::size_t digits = 1; digits < 20 && magnitude >= bound; ++digits, bound *= 10) ++length;
  return length;
}

// Writes `value` in signed decimal, without leading zeros, as the
// decimal_length(value) characters at `at`; returns their end.
inline char* put_decimal(char* at, long value, std::size_t length) {
  unsigned long magnitude = decimal_detail::magnitude_of(value);
  char* const end = at + length;
  char* digit = end;
  while (magnitude >= 100) {
    const unsigned long pair = 2 * (magnitude % 100);
    magnitude /= 100;
    *--digit = decimal_detail::kPairs[pair + 1];
    *--digit = decimal_detail::kPairs[pair];
  }
  if (magnitude >= 10) {
    *--digit = decimal_detail::kPairs[2 * magnitude + 1];
    *--digit = decimal_detail::kPairs[2 * magnitude];
  } else {
    *--digit = static_cast<char>('0' + magnitude);
  }
  if (value < 0) *--digit = '-';
  return end;
}

inline char* put_decimal(char* at, long value) {
  return put_decimal(at, value, decimal_length(value));
}

}  // namespace brivalto

#endif  // BRIVALTO_STATS_DECIMAL_H_
