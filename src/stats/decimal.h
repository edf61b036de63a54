// Signed decimal numbers written straight into a caller's bytes. A row and
// an address are formed for every call listed, so this does without
// divisions where it can and stays small enough to be inlined.
#ifndef BRIVALTO_STATS_DECIMAL_H_
#define BRIVALTO_STATS_DECIMAL_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace brivalto::stats {

namespace decimal_detail {

inline constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// 10^0 to 10^19, every power of ten 64 bits hold.
inline constexpr std::uint64_t kPowers[] = {1ull,
                                            10ull,
                                            100ull,
                                            1000ull,
                                            10000ull,
                                            100000ull,
                                            1000000ull,
                                            10000000ull,
                                            100000000ull,
                                            1000000000ull,
                                            10000000000ull,
                                            100000000000ull,
                                            1000000000000ull,
                                            10000000000000ull,
                                            100000000000000ull,
                                            1000000000000000ull,
                                            10000000000000000ull,
                                            100000000000000000ull,
                                            1000000000000000000ull,
                                            10000000000000000000ull};

inline std::uint64_t magnitude_of(std::int64_t value) {
  return value < 0 ? 0ull - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

// Writes the digits of `magnitude` so that they end at `end`; returns
// where they start.
inline char* digits_before(char* end, std::uint64_t magnitude) {
  while (magnitude >= 100) {
    const std::uint64_t pair = 2 * (magnitude % 100);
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
inline std::size_t decimal_length(std::int64_t value) {
  const std::uint64_t magnitude = decimal_detail::magnitude_of(value);
  std::size_t digits = 1;
  while (digits < 20 && magnitude >= decimal_detail::kPowers[digits]) ++digits;
  return value < 0 ? digits + 1 : digits;
}

// Writes `value` in signed decimal, without leading zeros, as the
// decimal_length(value) characters at `at`; returns their end.
inline char* put_decimal(char* at, std::int64_t value, std::size_t length) {
  char* const end = at + length;
  char* start = decimal_detail::digits_before(end, decimal_detail::magnitude_of(value));
  if (value < 0) *--start = '-';
  return end;
}

inline char* put_decimal(char* at, std::int64_t value) {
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
char* put_right_aligned(char* at, std::int64_t value) {
  static_assert(width < 20);
  if (value >= 0 && static_cast<std::uint64_t>(value) < decimal_detail::kPowers[width]) {
    // What fits its field, as nearly every value does: no length to count.
    std::memset(at, ' ', width);
    decimal_detail::digits_before(at + width, static_cast<std::uint64_t>(value));
    return at + width;
  }
  const std::size_t length = decimal_length(value);
  if (length < width) {
    std::memset(at, ' ', width - length);
    at += width - length;
  }
  return put_decimal(at, value, length);
}

}  // namespace brivalto::stats

#endif  // BRIVALTO_STATS_DECIMAL_H_
