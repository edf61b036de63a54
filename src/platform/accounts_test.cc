// Root and the run's account as every rule names them, on the fake's
// numbered owners; the owners of Windows are in files/link_rule_test.cc.
#include "platform/accounts.h"

#include <string>

#include "fake_file_system.h"
#include "gtest/gtest.h"

namespace brivalto::platform {
namespace {

TEST(Accounts, RootAndTheRunsAccountAreTheTrustedOwners) {
  struct Case {
    std::uint32_t run;
    std::string owner;
    bool trusted;
  };
  const Case cases[] = {
      {1000, "0", true},      {1000, "1000", true}, {1000, "2000", false}, {1000, "", false},
      {1000, "10000", false}, {0, "0", true},       {0, "1000", false},
  };
  for (const Case& c : cases) {
    testing::FakeFileSystem fs;
    fs.set_process_owner(c.run);
    EXPECT_EQ(fs.is_root_or_run_account(c.owner), c.trusted) << c.owner << ", run as " << c.run;
  }
}

TEST(Accounts, ARunAsRootIsToldFromOthers) {
  testing::FakeFileSystem fs;
  fs.set_process_owner(1000);
  EXPECT_FALSE(fs.runs_as_root());
  fs.set_process_owner(0);
  EXPECT_TRUE(fs.runs_as_root());
}

}  // namespace
}  // namespace brivalto::platform
