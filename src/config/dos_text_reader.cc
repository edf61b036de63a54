#include "config/dos_text_reader.h"

namespace brivalto {

namespace {
constexpr int kCtrlZ = 0x1A;
}

int DosTextReader::raw_byte() {
  if (held_ >= 0) {
    int b = held_;
    held_ = -1;
    return b;
  }
  if (position_ == length_) {
    if (failed_) return -1;
    std::int64_t got = file_.read(buffer_, sizeof buffer_);
    if (got < 0) failed_ = true;
    if (got <= 0) return -1;
    position_ = 0;
    length_ = static_cast<std::size_t>(got);
  }
  return static_cast<unsigned char>(buffer_[position_++]);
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
    int b = next_byte();
    if (b < 0) break;
    piece += static_cast<char>(b);
    if (b == '\n') break;
  }
  return !piece.empty();
}

}  // namespace brivalto
