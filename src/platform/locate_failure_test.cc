// Which part of a path a failure is about, found on the real disk.
#include <filesystem>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/platform.h"
#include "support.h"

namespace brivalto::platform {
namespace {

using brivalto::testing::InDirectory;
using brivalto::testing::TempDir;

TEST(LocateFailure, NamesThePartOfThePathAtFault) {
  TempDir dir;
  brivalto::testing::write_file(dir / "datei", "x");
  std::filesystem::create_directory(dir / "echt");
  struct Case {
    Failure why;
    std::string path;
    std::string part;
  };
  std::vector<Case> cases = {
      // The first missing directory, not the deepest.
      {Failure::kNotFound, dir / "fehlt/tiefer/out.ans", dir / "fehlt"},
      {Failure::kNotFound, dir / "echt/out.ans", ""},
      {Failure::kNotADirectory, dir / "datei/out.ans", dir / "datei"},
      {Failure::kNotADirectory, dir / "datei/a/b/out.ans", dir / "datei"},
      {Failure::kDiskFull, dir / "fehlt/out.ans", ""},
  };
#ifndef _WIN32  // links need privileges there, and wine makes none
  // Where the new file would go: through the link.
  std::filesystem::create_directory_symlink(dir / "echt", dir / "link");
  cases.push_back({Failure::kDirectoryAccessDenied, dir / "link/out.ans",
                   std::filesystem::canonical(dir / "echt").string()});
#endif
  for (const Case& c : cases) {
    FileFailure located = locate_failure(system_file_system(), c.why, c.path);
    EXPECT_EQ(located.why, c.why) << c.path;
    EXPECT_EQ(located.part, c.part) << c.path;
  }
}

TEST(LocateFailure, RelativePathsStayRelative) {
  TempDir dir;
  InDirectory in(dir.path());
  EXPECT_EQ(locate_failure(system_file_system(), Failure::kNotFound, "fehlt/out.ans").part,
            "fehlt");
  EXPECT_EQ(locate_failure(system_file_system(), Failure::kNotFound, "out.ans").part, "");
  EXPECT_FALSE(locate_failure(system_file_system(), Failure::kDirectoryAccessDenied, "out.ans")
                   .part.empty());
}

}  // namespace
}  // namespace brivalto::platform
