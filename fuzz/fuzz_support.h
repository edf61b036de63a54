// Shared by the fuzz targets: invariant and screen checks.
#ifndef BRIVALTO_FUZZ_FUZZ_SUPPORT_H_
#define BRIVALTO_FUZZ_FUZZ_SUPPORT_H_

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace brivalto::fuzz {

// A broken invariant is a crash for the fuzzer, which keeps the input.
inline void check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

// Where two byte strings first differ, shown around that place, for the
// report of a broken invariant.
inline void show_difference(const char* what, const std::string& expected,
                            const std::string& actual) {
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  std::size_t from = at < 40 ? 0 : at - 40;
  auto escaped = [](const std::string& s, std::size_t begin) {
    std::string out;
    for (std::size_t i = begin; i < s.size() && i < begin + 120; ++i) {
      unsigned char b = static_cast<unsigned char>(s[i]);
      char hex[8];
      if (b >= 0x20 && b < 0x7F && b != '\\') {
        out += static_cast<char>(b);
      } else {
        std::snprintf(hex, sizeof hex, "\\x%02X", b);
        out += hex;
      }
    }
    return out;
  };
  std::fprintf(stderr, "%s: first difference at byte %zu (expected %zu bytes, got %zu)\n", what, at,
               expected.size(), actual.size());
  std::fprintf(stderr, "  expected: %s\n  actual:   %s\n", escaped(expected, from).c_str(),
               escaped(actual, from).c_str());
}

inline void check_equal(const std::string& expected, const std::string& actual, const char* what) {
  if (expected != actual) show_difference(what, expected, actual);
  check(expected == actual, what);
}

// Columns a line covers on an ANSI terminal: display sequences take none.
inline int visible_columns(const std::string& line) {
  int columns = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
      i += 2;
      while (i < line.size() && ((line[i] >= '0' && line[i] <= '9') || line[i] == ';')) ++i;
      continue;  // i is on the final byte
    }
    ++columns;
  }
  return columns;
}

// Lines without their CR LF; false when a CR or LF stands alone.
inline bool split_crlf(const std::string& text, std::vector<std::string>& lines) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      if (i + 1 >= text.size() || text[i + 1] != '\n') return false;
      lines.push_back(text.substr(start, i - start));
      start = i + 2;
      ++i;
    } else if (text[i] == '\n') {
      return false;
    }
  }
  return start == text.size();
}

}  // namespace brivalto::fuzz

#endif  // BRIVALTO_FUZZ_FUZZ_SUPPORT_H_
