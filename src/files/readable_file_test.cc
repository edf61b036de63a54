// What the platform's files do alike on every system.
#include "files/readable_file.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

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

// The content is written twice so that the seek can land inside the second copy: a byte changed or
// dropped in the first one would shift everything read after it.
TEST(ReadableFile, ReadsEveryByteAsData) {
  TempDir dir;
  write_file(dir / "h.his", kAwkwardBytes + kAwkwardBytes);
  RunFiles file_run(platform::system_file_system());
  ReadableFile file(file_run);
  ASSERT_TRUE(file.open(dir / "h.his", ReadableFile::Accept::kRegularOnly));
  // The constant holds 16 bytes, so the file must report 32; a translated line end would make the
  // two differ.
  EXPECT_EQ(file.size(), static_cast<std::int64_t>(2 * kAwkwardBytes.size()));
  // Offset 17 is the second byte of the second copy, which leaves 15 bytes to read.
  ASSERT_TRUE(file.seek(static_cast<std::int64_t>(kAwkwardBytes.size()) + 1));
  // Ten bytes longer than one copy, so the read asks for 26 where 15 remain and has to stop at the
  // end of the file.
  std::string back(kAwkwardBytes.size() + 10, '-');
  EXPECT_EQ(file.read(back.data(), back.size()),
            static_cast<std::int64_t>(kAwkwardBytes.size()) - 1);
  // Cuts off the filler that the short read left untouched.
  back.resize(kAwkwardBytes.size() - 1);
  EXPECT_EQ(back, kAwkwardBytes.substr(1));
  // A read cut short by the end of the file is no failure.
  EXPECT_EQ(file.failure().why, Failure::kNone);
}

TEST(ReplacingFile, WritesEveryByteUnchanged) {
  TempDir dir;
  for (bool existing : {false, true}) {
    // The first pass has already left its own result here; the second starts from a short old
    // content instead.
    if (existing) write_file(dir / "s.ans", "alt\n");
    RunFiles file_run(platform::system_file_system());
    ReplacingFile file(file_run);
    ASSERT_TRUE(file.open(dir / "s.ans"));
    file.write(kAwkwardBytes);
    // The 16 bytes before it are still gathered, so this piece is appended to them rather than
    // written directly, and the 70016 bytes pass the buffer size and are flushed together.
    file.write(std::string(70000, '\n'));  // more than one buffer's worth
    ASSERT_TRUE(file.commit()) << static_cast<int>(file.failure().why);
    EXPECT_EQ(read_file(dir / "s.ans"), kAwkwardBytes + std::string(70000, '\n'));
    // The temporary file took the target's name, so no second entry may remain.
    EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"s.ans"});
  }
}

TEST(ReplacingFile, DestroyedWithoutCommitLeavesTheOldFile) {
  TempDir dir;
  write_file(dir / "s.ans", "alt");
  {
    RunFiles file_run(platform::system_file_system());
    ReplacingFile file(file_run);
    ASSERT_TRUE(file.open(dir / "s.ans"));
    // Too short to be flushed: these bytes are still in the buffer when the block ends and the
    // destructor discards them with the temporary file.
    file.write("halb");
  }
  EXPECT_EQ(read_file(dir / "s.ans"), "alt");
  EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"s.ans"});
}

TEST(ReadableFile, RefusesWhatCannotBeReadAsAFile) {
  TempDir dir;
  write_file(dir / "plain", "x");
  using Accept = ReadableFile::Accept;
  struct Case {
    std::string path;
    Accept accept;
    Failure failure;  // kNone: opens
  };
#ifdef _WIN32
  const std::string device = "NUL";
#else
  const std::string device = "/dev/null";
#endif
  std::vector<Case> cases = {
      {dir.path(), Accept::kRegularOnly, Failure::kIsDirectory},
      {dir.path(), Accept::kAnyButDirectory, Failure::kIsDirectory},
      {dir / "none.his", Accept::kAnyButDirectory, Failure::kNotFound},
      {dir / "plain/", Accept::kAnyButDirectory, Failure::kNotADirectory},
      {dir / "plain/x.his", Accept::kAnyButDirectory, Failure::kNotADirectory},
      {device, Accept::kRegularOnly, Failure::kNotRegularFile},
      {device, Accept::kAnyButDirectory, Failure::kNone},
      {dir / "plain", Accept::kRegularOnly, Failure::kNone},
  };
#ifdef _WIN32
  // A missing folder on the way counts as not found, unlike a regular file in its place.
  cases.push_back({dir.path() + "\\none\\x.his", Accept::kAnyButDirectory, Failure::kNotFound});
  // Windows finds "plain" by a name in other case.
  cases.push_back({dir.path() + "\\PLAIN", Accept::kRegularOnly, Failure::kNone});
#else
  // A FIFO where a file is wanted is refused without waiting for a writer.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
  cases.push_back({dir / "pipe", Accept::kRegularOnly, Failure::kNotRegularFile});
  // A link to a file, named as a folder, as the file itself is.
  ASSERT_EQ(::symlink("plain", (dir / "link").c_str()), 0);
  cases.push_back({dir / "link", Accept::kRegularOnly, Failure::kNone});
  cases.push_back({dir / "link/", Accept::kRegularOnly, Failure::kNotADirectory});
  cases.push_back({dir / "link/", Accept::kAnyButDirectory, Failure::kNotADirectory});
#endif
  for (const Case& c : cases) {
    RunFiles file_run(platform::system_file_system());
    // A new reader for each case, so that no reason is carried over from the one before.
    ReadableFile file(file_run);
    EXPECT_EQ(file.open(c.path, c.accept), c.failure == Failure::kNone) << c.path;
    EXPECT_EQ(file.failure().why, c.failure) << c.path;
  }
  RunFiles null_device_run(platform::system_file_system());
  ReadableFile null_device(null_device_run);
  // Must stop here on failure: without a stream, size() returns -1 too and the last check would
  // prove nothing.
  ASSERT_TRUE(null_device.open(device, Accept::kAnyButDirectory));
  char buffer[8];
  // 0 is the end of the file; an error would be -1.
  EXPECT_EQ(null_device.read(buffer, sizeof buffer), 0);
  EXPECT_EQ(null_device.size(), -1);
}

}  // namespace
}  // namespace brivalto::files
