#include "config/dos_text_reader.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support.h"

namespace brivalto {
namespace {

std::vector<std::string> pieces_of(const std::string& bytes) {
  testing::TempDir dir;
  testing::write_file(dir / "f", bytes);
  platform::ReadableFile file;
  EXPECT_TRUE(file.open(dir / "f", platform::ReadableFile::Accept::kAnyButDirectory));
  DosTextReader reader(file);
  std::vector<std::string> pieces;
  std::string piece;
  while (reader.next_piece(piece)) pieces.push_back(piece);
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
      {"a\x1A\nb\n", {"a"}},
      {"\x1A" "a\n", {}},
      {"a\r\x1A" "b", {"a\r"}},
      {std::string(77, 'x') + "\n", {std::string(77, 'x') + "\n"}},
      {std::string(78, 'x') + "\n", {std::string(78, 'x'), "\n"}},
      {std::string(160, 'y'), {std::string(78, 'y'), std::string(78, 'y'), "yyyy"}},
      // CR LF counts as one character of the 78.
      {std::string(77, 'z') + "\r\n", {std::string(77, 'z') + "\n"}},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(pieces_of(input), expected) << input;
}

TEST(DosTextReader, CrLfSplitAcrossReadBuffers) {
  // The reader fills 4096 bytes at a time; the CR ends the first fill.
  std::string bytes;
  while (bytes.size() + 10 < 4095) bytes += "abcdefghi\n";
  bytes += std::string(4095 - bytes.size(), 'k');
  bytes += "\r\nlast\n";
  std::vector<std::string> pieces = pieces_of(bytes);
  ASSERT_GE(pieces.size(), 2u);
  EXPECT_EQ(pieces.back(), "last\n");
  std::string before = pieces[pieces.size() - 2];
  EXPECT_EQ(before.back(), '\n');
  EXPECT_EQ(before.find('\r'), std::string::npos);
}

}  // namespace
}  // namespace brivalto
