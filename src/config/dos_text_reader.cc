#include "config/dos_text_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace brivalto {

namespace {

constexpr int kCtrlZ = 0x1A;

// Whether any of the eight bytes of `word` is below 0x20. Line feed, CR and
// Ctrl-Z all are, so a word without one is taken whole.
bool has_control_byte(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  return ((word - 0x20 * kOnes) & ~word & 0x80 * kOnes) != 0;
}

bool is_special(char c) { return c == '\n' || c == '\r' || c == kCtrlZ; }

}  // namespace

int DosTextReader::raw_byte() {
  if (held_ >= 0) {
    int b = held_;
    held_ = -1;
    return b;
  }
  if (position_ == length_ && !fill()) return -1;
  return static_cast<unsigned char>(buffer_[position_++]);
}

bool DosTextReader::fill() {
  if (failed_) return false;
  std::int64_t got = file_.read(buffer_, sizeof buffer_);
  if (got < 0) failed_ = true;
  if (got <= 0) return false;
  position_ = 0;
  length_ = static_cast<std::size_t>(got);
  return true;
}

int DosTextReader::next_byte() {
  if (ended_) return -1;
  int b = raw_byte();
  if (b == kCtrlZ) b = -1;
  if (b == '\r') {
    int following = raw_byte();
    if (following == '\n') return '\n';
    held_ = following;
  }
  if (b < 0) ended_ = true;
  return b;
}

bool DosTextReader::next_piece(std::string& piece) {
  piece.clear();
  while (piece.size() < kPieceLimit) {
    // Bytes that stand for themselves, and a line end within the buffer,
    // are taken from the buffer in one go; a Ctrl-Z, a CR at the end of the
    // buffer and a refill go byte by byte below.
    if (held_ < 0 && !ended_) {
      const char* from = buffer_ + position_;
      std::size_t n = 0;
      std::size_t most = std::min(kPieceLimit - piece.size(), length_ - position_);
      for (std::uint64_t word; n + 8 <= most; n += 8) {
        std::memcpy(&word, from + n, 8);
        if (has_control_byte(word)) break;
      }
      while (n < most && !is_special(from[n])) ++n;
      piece.append(from, n);
      position_ += n;
      if (piece.size() == kPieceLimit) break;
      if (n < most && from[n] == '\n') {
        piece += '\n';
        ++position_;
        break;
      }
      if (n < most && from[n] == '\r' && position_ + 1 < length_ && from[n + 1] == '\n') {
        piece += '\n';
        position_ += 2;
        break;
      }
    }
    int b = next_byte();
    if (b < 0) break;
    piece += static_cast<char>(b);
    if (b == '\n') break;
  }
  return !piece.empty();
}

}  // namespace brivalto
