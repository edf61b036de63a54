// A history larger than 4 GiB: counted by its size, positioned in and read
// at offsets beyond what 32 bits hold, also on a 32-bit build.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "process_support.h"
#include "support.h"

namespace brivalto {
namespace {

using testing::read_file;
using testing::run_tool;
using testing::sample_calls;
using testing::write_file;

constexpr std::int64_t kRecord = 102;
constexpr int kListed = 5;

// Writes `calls` as a history of `records` records whose first is calls[0]
// and whose last are the others, the space between them a hole. The file
// is made with the C library's 64-bit calls whatever the build's off_t,
// so that a build without 64-bit offsets fails in the tool's run, not here.
// "" when done, else why the file system here cannot hold it.
std::string write_sparse_history(const std::string& path, const std::vector<Call>& calls,
                                 std::int64_t records) {
  const std::string first = encode_call(calls.front());
  const std::string last = encode_calls(std::vector<Call>(calls.begin() + 1, calls.end()));
  const std::int64_t size = records * kRecord;
  const int fd = ::open64(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return std::string("cannot be made: ") + std::strerror(errno);
  std::string why;
  struct stat64 st {};
  if (::ftruncate64(fd, size) != 0)
    why = "holds no file of " + std::to_string(size) + " bytes: " + std::strerror(errno);
  else if (::pwrite64(fd, first.data(), first.size(), 0) != static_cast<ssize_t>(first.size()) ||
           ::pwrite64(fd, last.data(), last.size(),
                      size - static_cast<std::int64_t>(last.size())) !=
               static_cast<ssize_t>(last.size()))
    why = std::string("cannot write at the end of a file of 4 GiB: ") + std::strerror(errno);
  else if (::fstat64(fd, &st) != 0 || st.st_blocks > (std::int64_t{64} << 20) / 512)
    why = "keeps no sparse file: the history would take 4 GiB of disk";
  ::close(fd);
  if (!why.empty()) ::unlink(path.c_str());
  return why;
}

TEST(LargeHistory, TheLastCallsOfAHistoryOver4GiBAreListed) {
  testing::TempDir dir;
  testing::Mailbox box(dir);
  box.configure("", kListed);
  const std::vector<Call> calls = sample_calls(1 + kListed);

  // The same calls as a short history first: the screens to expect.
  write_file(box.outbound_his, encode_calls(calls));
  const testing::ProcessResult short_run = run_tool({"-c", box.config});
  ASSERT_EQ(short_run.status, 0) << short_run.out << short_run.err;
  const std::string expected_screen = read_file(box.outbound_screen);
  ASSERT_NE(expected_screen.find("System " + std::to_string(kListed)), std::string::npos);

  // Records up to 1 MiB past 4 GiB, the listed ones read from beyond it.
  const std::int64_t records = ((std::int64_t{1} << 32) + (1 << 20)) / kRecord + 1;
  const std::string why = write_sparse_history(box.outbound_his, calls, records);
  if (!why.empty()) GTEST_SKIP() << "the file system of " << dir.path() << " " << why;
  ASSERT_GT((records - kListed) * kRecord, std::int64_t{1} << 32);

  const testing::ProcessResult r = run_tool({"-c", box.config});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, short_run.out);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(read_file(box.outbound_screen), expected_screen);
}

}  // namespace
}  // namespace brivalto
