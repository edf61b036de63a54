// What a descriptor holder closes, and what it leaves open.
#include "platform/scoped_fd_posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

#include "gtest/gtest.h"

namespace brivalto::platform {
namespace {

bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

// Standard input is descriptor 0: a holder that holds nothing, or gave its
// descriptor away, must not close it, nor any other the process has open.
TEST(ScopedFd, OnlyTheHeldDescriptorIsClosedOnce) {
  // Descriptor 0 open, whatever the suite was started with.
  const int standard_input = is_open(0) ? -1 : ::open("/dev/null", O_RDONLY);
  ASSERT_TRUE(is_open(0));
  {
    ScopedFd none;
    EXPECT_FALSE(none);
  }
  EXPECT_TRUE(is_open(0)) << "an empty holder closed standard input";

  const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  {
    ScopedFd held(fd);
    ScopedFd moved(std::move(held));
    EXPECT_FALSE(held);
    EXPECT_EQ(moved.get(), fd);
  }
  EXPECT_FALSE(is_open(fd)) << "the held descriptor was left open";
  EXPECT_TRUE(is_open(0));

  const int kept = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(kept, 0);
  {
    ScopedFd given(kept);
    EXPECT_EQ(given.release(), kept);
  }
  EXPECT_TRUE(is_open(kept)) << "a released descriptor was closed";
  ::close(kept);
  EXPECT_TRUE(is_open(0));
  if (standard_input == 0) ::close(standard_input);
}

}  // namespace
}  // namespace brivalto::platform
