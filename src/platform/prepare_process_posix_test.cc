// What the process prepares before the run: closed standard streams.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "gtest/gtest.h"
#include "platform/process.h"
#include "process_support.h"

namespace brivalto::platform {
namespace {

// In a child: whether each of the descriptors 0, 1 and 2 is open on the
// null device after prepare_process(), with those in `closed` closed first.
bool null_device_in_place_of(std::initializer_list<int> closed) {
  return testing::run_in_child([&] {
           for (int fd : closed) ::close(fd);
           prepare_process(nullptr);
           struct stat null_device;
           if (::stat("/dev/null", &null_device) != 0) return 2;
           for (int fd : closed) {
             struct stat st;
             if (::fstat(fd, &st) != 0 || st.st_rdev != null_device.st_rdev || !S_ISCHR(st.st_mode))
               return 1;
           }
           return 0;
         }) == 0;
}

TEST(PrepareProcess, ClosedStandardDescriptorsGetTheNullDevice) {
  EXPECT_TRUE(null_device_in_place_of({0}));
  EXPECT_TRUE(null_device_in_place_of({1}));
  EXPECT_TRUE(null_device_in_place_of({2}));
  EXPECT_TRUE(null_device_in_place_of({0, 2}));
  EXPECT_TRUE(null_device_in_place_of({0, 1, 2}));
}

}  // namespace
}  // namespace brivalto::platform
