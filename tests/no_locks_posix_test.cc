// A file system without locks, as some network and FUSE file systems are:
// every lock is answered with ENOLCK there. Runs the real executable with a
// library before its C library that answers so (tests/no_locks_shim.cc).
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "process_support.h"
#include "support.h"

namespace brivalto {
namespace {

using testing::ProcessResult;
using testing::read_file;
using testing::run_tool;

// The temporary file then stays unlocked, and the screens are replaced as
// anywhere else: same console, same screens, nothing left behind.
TEST(NoLocks, ScreensAreReplacedWhereTheFileSystemHasNoLocks) {
#ifndef BRIVALTO_NO_LOCKS_SHIM
  GTEST_SKIP() << "the tool is linked statically in this build: no library can come before "
                  "its C library";
#else
  testing::TempDir dir;
  testing::Mailbox box(dir);
  box.configure();
  const ProcessResult locking = run_tool({"-c", box.config}, {.cwd = dir.path()});
  ASSERT_EQ(locking.status, 0) << locking.err;
  const std::string out = read_file(box.outbound_screen);
  const std::string in = read_file(box.inbound_screen);
  ASSERT_TRUE(std::remove(box.outbound_screen.c_str()) == 0 &&
              std::remove(box.inbound_screen.c_str()) == 0);

  const std::string log = dir / "refused-locks";
  const ProcessResult lockless = run_tool(
      {"-c", box.config},
      {.cwd = dir.path(),
       .environment = {{"LD_PRELOAD", BRIVALTO_NO_LOCKS_SHIM}, {"BRIVALTO_NO_LOCKS_LOG", log}}});
  ASSERT_TRUE(testing::exists(log)) << "the library before the C library refused no lock";
  EXPECT_EQ(lockless.status, 0) << lockless.err;
  EXPECT_EQ(lockless.out, locking.out);
  EXPECT_EQ(lockless.err, locking.err);
  EXPECT_EQ(read_file(box.outbound_screen), out);
  EXPECT_EQ(read_file(box.inbound_screen), in);
  for (const std::string& screen : {box.outbound_screen, box.inbound_screen}) {
    const std::string name = screen.substr(screen.rfind('/') + 1);
    EXPECT_EQ(testing::temporaries_in(screen.substr(0, screen.rfind('/')), name),
              std::vector<std::string>{})
        << name;
  }
#endif
}

}  // namespace
}  // namespace brivalto
