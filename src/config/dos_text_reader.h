// Reads a configuration file the way a DOS text-mode reader sees it.
#ifndef BRIVALTO_CONFIG_DOS_TEXT_READER_H_
#define BRIVALTO_CONFIG_DOS_TEXT_READER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "files/readable_file.h"

namespace brivalto::config {

// Configuration files come from DOS editors. On every platform, CR LF
// arrives as LF, a CR not followed by LF stays, and a Ctrl-Z byte (0x1A)
// ends the file.
class DosTextReader {
 public:
  // Longest piece of a line, its line feed included.
  static constexpr std::size_t kPieceLimit = 78;
  // Most bytes read from the file at a time.
  static constexpr std::size_t kFillSize = 1 << 16;

  // `size` is the file's size where known, or -1: a small file gets a
  // buffer of its own size, as a run is short enough for every page it
  // touches to count.
  DosTextReader(files::ReadableFile& file, std::int64_t size);

  // Takes the next piece of at most kPieceLimit characters, up to and
  // including a line feed; a longer line goes on in the next piece. The
  // piece stays valid until the next call. False at the end of the file or
  // on a read error (see failed()).
  bool next_piece(std::string_view& piece);
  bool failed() const { return failed_; }

 private:
  // The next translated byte, or -1 at the end.
  int next_byte();
  int raw_byte();
  // Reads the next bytes into the buffer; false at the end or on an error.
  bool fill();
  // A piece that lies whole in the buffer, as most do; false otherwise,
  // with nothing taken.
  bool piece_in_buffer(std::string_view& piece);

  files::ReadableFile& file_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::size_t position_ = 0;
  std::size_t length_ = 0;
  int held_ = -1;        // a raw byte looked at after a CR and not yet used
  std::string scratch_;  // a piece put together byte by byte
  bool ended_ = false;
  bool failed_ = false;
};

}  // namespace brivalto::config

#endif  // BRIVALTO_CONFIG_DOS_TEXT_READER_H_
