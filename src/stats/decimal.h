// Signed decimal numbers written straight into a caller's bytes. A row and
// an address are formed for every call listed, so this does without
// divisions where it can and stays small enough to be inlined.
#ifndef BRIVALTO_STATS_DECIMAL_H_
#define BRIVALTO_STATS_DECIMAL_H_

#include <cstddef>
#include <cstring>

namespace brivalto {

namespace decimal_detail {

inline constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// 10^0 to 10^19, every power of ten a 64-bit unsigned long holds.
inline constexpr unsigned long kPowers[] = {1ul,
                                            10ul,
                                            100ul,
                                            1000ul,
                                            10000ul,
                                            100000ul,
                                            1000000ul,
                                            10000000ul,
                                            100000000ul,
                                            1000000000ul,
                                            10000000000ul,
                                            100000000000ul,
                                            1000000000000ul,
                                            10000000000000ul,
                                            100000000000000ul,
                                            1000000000000000ul,
                                            10000000000000000ul,
                                            100000000000000000ul,
                                            1000000000000000000ul,
                                            10000000000000000000ul};
static_assert(sizeof(unsigned long) >= 8 || sizeof(long) < 8,
              "a long must fit the digits counted here");

inline unsigned long magnitude_of(long value) {
  return value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
}

// Writes the digits of `magnitude` so that they end at `end`; returns
// where they start.
inline char* digits_before(char* end, unsigned long magnitude) {
  while (magnitude >= 100) {
    const unsigned long pair = 2 * (magnitude % 100);
    magnitude /= 100;
    *--end = kPairs[pair + 1];
    *--end = kPairs[pair];
  }
  if (magnitude >= 10) {
    *--end = kPairs[2 * magnitude + 1];
    *--end = kPairs[2 * magnitude];
  } else {
    *--end = static_cast<char>('0' + magnitude);
  }
  return end;
}

}  // namespace decimal_detail

// Characters `value` takes in signed decimal.
inline std::size_t decimal_length(long value) {
  const unsigned long magnitude = decimal_detail::magnitude_of(value);
  std::size_t digits = 1;
  while (digits < 20 && magnitude >= decimal_detail::kPowers[digits]) ++digits;
  return value < 0 ? digits + 1 : digits;
}

// Writes `value` in signed decimal, without leading zeros, as the
// decimal_length(value) characters at `at`; returns their end.
inline char* put_decimal(char* at, long value, std::size_t length) {
  char* const end = at + length;
  char* start = decimal_detail::digits_before(end, decimal_detail::magnitude_of(value));
  if (value < 0) *--start = '-';
  return end;
}

inline char* put_decimal(char* at, long value) {
  return put_decimal(at, value, decimal_length(value));
}

// Writes `value` as "%02d" does: at least two digits, a negative value with
// its sign and unpadded; returns the end.
inline char* put_two_digits(char* at, int value) {
  if (value >= 0 && value < 100) {
    std::memcpy(at, decimal_detail::kPairs + 2 * value, 2);
    return at + 2;
  }
  return put_decimal(at, value);
}

// Writes `value` as "%*ld" does: right-aligned, blanks before it, in at
// least `width` places; returns the end.
template <std::size_t width>
char* put_right_aligned(char* at, long value) {
  static_assert(width < 20);
  if (value >= 0 && static_cast<unsigned long>(value) < decimal_detail::kPowers[width]) {
    // What fits its field, as nearly every value does: no length to count.
    std::memset(at, ' ', width);
    decimal_detail::digits_before(at + width, static_cast<unsigned long>(value));
    return at + width;
  }
  const std::size_t length = decimal_length(value);
  if (length < width) {
    std::memset(at, ' ', width - length);
    at += width - length;
  }
  return put_decimal(at, value, length);
}

}  // namespace brivalto

#endif  // BRIVALTO_STATS_DECIMAL_H_
