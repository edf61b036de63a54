#include "config/dos_text_reader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace brivalto::config {

namespace {

constexpr int kCtrlZ = 0x1A;

// Nonzero when any of the eight bytes of `word` is below 0x20. Line feed, CR
// and Ctrl-Z all are, so a word without one is taken whole. Of the bytes
// flagged, the one with the lowest value bits is below 0x20 for certain; the
// borrow from it may flag those above it too.
std::uint64_t control_bytes(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  return (word - 0x20 * kOnes) & ~word & 0x80 * kOnes;
}

bool is_special(char c) { return c == '\n' || c == '\r' || c == kCtrlZ; }

}  // namespace

DosTextReader::DosTextReader(files::ReadableFile& file, std::int64_t size)
    : file_(file),
      capacity_(size >= 0 && static_cast<std::uint64_t>(size) < kFillSize
                    ? static_cast<std::size_t>(size) + 1
                    : kFillSize) {
  buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
}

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
  std::int64_t got = file_.read(buffer_.get(), capacity_);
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

bool DosTextReader::piece_in_buffer(std::string_view& piece) {
  if (held_ >= 0 || ended_) return false;
  char* const from = buffer_.get() + position_;
  const std::size_t most = std::min(kPieceLimit, length_ - position_);
  std::size_t n = 0;
  while (n + 8 <= most) {
    std::uint64_t word;
    std::memcpy(&word, from + n, 8);
    const std::uint64_t flagged = control_bytes(word);
    if (flagged == 0) {
      n += 8;
      continue;
    }
    // Where the first byte lies in memory the lowest value bits: it is found
    // at once. Elsewhere the bytes of the word are looked at in turn.
    if constexpr (std::endian::native != std::endian::little) break;
    n += static_cast<std::size_t>(std::countr_zero(flagged)) / 8;
    if (is_special(from[n])) break;
    ++n;  // a tab or other control byte within the piece
  }
  while (n < most && !is_special(from[n])) ++n;
  std::size_t taken = n;
  if (n == kPieceLimit) {
    // A long line: it goes on in the next piece.
  } else if (n < most && from[n] == '\n') {
    taken = ++n;
  } else if (n < most && from[n] == '\r' && position_ + n + 1 < length_ && from[n + 1] == '\n') {
    from[n] = '\n';  // CR LF arrives as LF: the CR's place takes it
    ++n;
    taken = n + 1;
  } else {
    return false;
  }
  piece = std::string_view(from, n);
  position_ += taken;
  return true;
}

bool DosTextReader::next_piece(std::string_view& piece) {
  if (piece_in_buffer(piece)) return true;
  scratch_.clear();
  while (scratch_.size() < kPieceLimit) {
    int b = next_byte();
    if (b < 0) break;
    scratch_ += static_cast<char>(b);
    if (b == '\n') break;
  }
  piece = scratch_;
  return !scratch_.empty();
}

}  // namespace brivalto::config
