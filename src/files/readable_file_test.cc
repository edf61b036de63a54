// What the platform's files do alike on every system.
#include "files/readable_file.h"

#include <string>
#include <vector>

#include "files/replacing_file.h"
#include "gtest/gtest.h"
#include "platform/file_system.h"
#include "support.h"

namespace brivalto::files {
namespace {

using platform::Failure;
using platform::FileFailure;
using platform::FileKind;

using brivalto::testing::list_dir;
using brivalto::testing::read_file;
using brivalto::testing::TempDir;
using brivalto::testing::write_file;

// Bytes that a text mode would change or stop at: line ends, a lone CR and
// LF, Ctrl-Z, NUL, and the upper half.
const std::string kAwkwardBytes = std::string(
                                      "A\r\nB\nC\rD\x1A"
                                      "E\0F\x1A",
                                      12) +
                                  "\xFF\x80\r\n";

TEST(ReadableFile, ReadsEveryByteAsData) {
  TempDir dir;
  write_file(dir / "h.his", kAwkwardBytes + kAwkwardBytes);
  ReadableFile file;
  ASSERT_TRUE(file.open(dir / "h.his", ReadableFile::Accept::kRegularOnly));
  EXPECT_EQ(file.size(), static_cast<std::int64_t>(2 * kAwkwardBytes.size()));
  ASSERT_TRUE(file.seek(static_cast<std::int64_t>(kAwkwardBytes.size()) + 1));
  std::string back(kAwkwardBytes.size() + 10, '-');
  EXPECT_EQ(file.read(back.data(), back.size()),
            static_cast<std::int64_t>(kAwkwardBytes.size()) - 1);
  back.resize(kAwkwardBytes.size() - 1);
  EXPECT_EQ(back, kAwkwardBytes.substr(1));
  EXPECT_EQ(file.failure().why, Failure::kNone);
}

TEST(ReplacingFile, WritesEveryByteUnchanged) {
  TempDir dir;
  for (bool existing : {false, true}) {
    if (existing) write_file(dir / "s.ans", "alt\n");
    ReplacingFile file;
    ASSERT_TRUE(file.open(dir / "s.ans", {}));
    file.write(kAwkwardBytes);
    file.write(std::string(70000, '\n'));  // more than one buffer's worth
    ASSERT_TRUE(file.commit()) << static_cast<int>(file.failure().why);
    EXPECT_EQ(read_file(dir / "s.ans"), kAwkwardBytes + std::string(70000, '\n'));
    EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"s.ans"});
  }
}

TEST(ReplacingFile, DestroyedWithoutCommitLeavesTheOldFile) {
  TempDir dir;
  write_file(dir / "s.ans", "alt");
  {
    ReplacingFile file;
    ASSERT_TRUE(file.open(dir / "s.ans", {}));
    file.write("halb");
  }
  EXPECT_EQ(read_file(dir / "s.ans"), "alt");
  EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"s.ans"});
}

}  // namespace
}  // namespace brivalto::files
