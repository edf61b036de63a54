// The test helpers that other tests rely on to leave nothing behind.
#include "support.h"

#include <filesystem>
#include <stdexcept>

#include "gtest/gtest.h"

namespace brivalto::testing {
namespace {

// Left early, as by an exception, the scope still ends in the directory it
// started in.
TEST(InDirectory, GoesBackWhenTheScopeIsLeftEarly) {
  TempDir dir;
  const std::filesystem::path before = std::filesystem::current_path();
  const std::filesystem::path inside = std::filesystem::canonical(dir.path());
  try {
    InDirectory in(dir.path());
    EXPECT_EQ(std::filesystem::canonical(std::filesystem::current_path()), inside);
    throw std::runtime_error("left early");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(std::filesystem::current_path(), before);
}

}  // namespace
}  // namespace brivalto::testing
