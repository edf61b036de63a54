#include "config/dos_text_reader.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support.h"

namespace brivalto::config {
namespace {

// `size` is what the reader is told of the file's size: the real one by
// default; a smaller one makes it read a few bytes at a time.
std::vector<std::string> pieces_of(const std::string& bytes, std::int64_t size = -2) {
  testing::TempDir dir;
  testing::write_file(dir / "f", bytes);
  files::RunFiles file_run(platform::system_file_system());
  files::ReadableFile file(file_run);
  EXPECT_TRUE(file.open(dir / "f", files::ReadableFile::Accept::kAnyButDirectory));
  DosTextReader reader(file, size == -2 ? file.size() : size);
  std::vector<std::string> pieces;
  std::string_view piece;
  while (reader.next_piece(piece)) pieces.emplace_back(piece);
  EXPECT_FALSE(reader.failed());
  return pieces;
}

using Pieces = std::vector<std::string>;

TEST(DosTextReader, Pieces) {
  const std::pair<std::string, Pieces> cases[] = {
      {"", {}},
      {"a\nb\n", {"a\n", "b\n"}},
      {"a\r\nb", {"a\n", "b"}},
      {"a\rb\r", {"a\rb\r"}},
      {"\r\r\n", {"\r\n"}},
      {"a\rb\r\nc\r\n", {"a\rb\n", "c\n"}},
      // The same after a first line, once the bytes are in the reader's buffer.
      {"x\na\rb\r\nc\r\n", {"x\n", "a\rb\n", "c\n"}},
      {"x\r\na\x1A\nb\n", {"x\n", "a"}},
      {"x\nabc\x1A"
       "defghijklmnop\n",
       {"x\n", "abc"}},
      {"x\r\na\r", {"x\n", "a\r"}},
      {"a\x1A\nb\n", {"a"}},
      {"\x1A"
       "a\n",
       {}},
      {"a\r\x1A"
       "b",
       {"a\r"}},
      {std::string(77, 'x') + "\n", {std::string(77, 'x') + "\n"}},
      {std::string(78, 'x') + "\n", {std::string(78, 'x'), "\n"}},
      {std::string(160, 'y'), {std::string(78, 'y'), std::string(78, 'y'), "yyyy"}},
      // CR LF counts as one character of the 78.
      {std::string(77, 'z') + "\r\n", {std::string(77, 'z') + "\n"}},
      // Other control bytes are part of the line, however many share eight
      // bytes with its end, whichever comes first.
      {"a\tb\tc\td\r\ne\n", {"a\tb\tc\td\n", "e\n"}},
      {std::string(9, '\t') + "\r\n", {std::string(9, '\t') + "\n"}},
      {"abcdefg\x01hijklmn\x02\x1f\n", {"abcdefg\x01hijklmn\x02\x1f\n"}},
      {std::string("ig\0re 1:1/1\r\nx", 14), {std::string("ig\0re 1:1/1\n", 12), "x"}},
      {"abcdefgh\t\x1a"
       "rest\n",
       {"abcdefgh\t"}},
      {"\x1f\x1f\r\r\nab\x7f\x80\xff\n", {"\x1f\x1f\r\n", "ab\x7f\x80\xff\n"}},
      {"\r\x01\x02\x03\x04\x05\x06\x07\x08\x0b\x0c\x0e\n",
       {"\r\x01\x02\x03\x04\x05\x06\x07\x08\x0b\x0c\x0e\n"}},
  };
  // The buffer is as large as the file, or the largest fill when the size is
  // not known (-1); a buffer of 1 to 4 bytes puts every byte pair across a
  // fill boundary.
  for (const auto& [input, expected] : cases)
    for (std::int64_t size : {std::int64_t{-2}, std::int64_t{-1}, std::int64_t{0}, std::int64_t{1},
                              std::int64_t{2}, std::int64_t{3}})
      EXPECT_EQ(pieces_of(input, size), expected) << input << " read with size " << size;
}

TEST(DosTextReader, CrLfSplitAcrossReadBuffers) {
  // The CR ends the reader's first fill.
  constexpr std::size_t kFill = DosTextReader::kFillSize;
  std::string bytes;
  while (bytes.size() + 10 < kFill - 1) bytes += "abcdefghi\n";
  bytes += std::string(kFill - 1 - bytes.size(), 'k');
  bytes += "\r\nlast\n";
  std::vector<std::string> pieces = pieces_of(bytes);
  ASSERT_GE(pieces.size(), 2u);
  EXPECT_EQ(pieces.back(), "last\n");
  std::string before = pieces[pieces.size() - 2];
  EXPECT_EQ(before.back(), '\n');
  EXPECT_EQ(before.find('\r'), std::string::npos);
}

TEST(DosTextReader, LineAcrossReadBuffersIsCutAt78) {
  // Short lines end 6 bytes before the first fill does; the long line runs
  // on into the second fill, and so does a CR LF of a later line.
  constexpr std::size_t kFill = DosTextReader::kFillSize;
  const std::size_t short_lines = (kFill - 6) / 10;
  std::string bytes(kFill - 6 - short_lines * 10, '\n');
  const std::size_t blank_lines = bytes.size();
  for (std::size_t i = 0; i < short_lines; ++i) bytes += "abcdefghi\n";
  const std::string line = std::string(6, 'x') + std::string(94, 'y');
  bytes += line + "\r\nend";
  std::vector<std::string> pieces = pieces_of(bytes);
  const std::size_t before = blank_lines + short_lines;
  ASSERT_EQ(pieces.size(), before + 3u);
  EXPECT_EQ(pieces[before - 1], "abcdefghi\n");
  EXPECT_EQ(pieces[before], line.substr(0, 78));
  EXPECT_EQ(pieces[before + 1], line.substr(78) + "\n");
  EXPECT_EQ(pieces[before + 2], "end");
}

}  // namespace
}  // namespace brivalto::config
