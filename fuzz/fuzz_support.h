// Shared by the fuzz targets: a private scratch directory and screen checks.
#ifndef BRIVALTO_FUZZ_FUZZ_SUPPORT_H_
#define BRIVALTO_FUZZ_FUZZ_SUPPORT_H_

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace brivalto::fuzz {

// One directory per fuzzing process, made on first use.
inline const std::string& scratch_directory() {
  static const std::string path = [] {
    std::string pattern = "/tmp/brivalto-fuzz.XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }();
  return path;
}

inline void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A broken invariant is a crash for the fuzzer.
inline void check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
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
