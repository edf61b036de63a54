// The shipped example stays what its sources and the tool make of it.
#include <filesystem>
#include <sstream>
#include <string>

#include "gtest/gtest.h"
#include "history_writer.h"
#include "process_support.h"
#include "support.h"

namespace brivalto {
namespace {

const std::string kExamples = std::string(BRIVALTO_SOURCE_DIR) + "/examples/";

std::string generated_from(const std::string& calls_file) {
  std::istringstream lines(testing::read_file(calls_file));
  std::string history;
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line.front() == '#') continue;
    Call call;
    EXPECT_TRUE(parse_call(line, call)) << line;
    history += encode_call(call);
  }
  return history;
}

// The header's date is the day of the run; everything else must match.
std::string without_date(std::string screen) {
  std::size_t date = screen.find("\x1b[0m\x1b[1m\x1b[37m\x1b[44m");
  EXPECT_NE(date, std::string::npos);
  if (date != std::string::npos) screen.replace(date + 18, 8, "DD.MM.YY");
  return screen;
}

TEST(Examples, HistoryFilesAreMadeFromTheirCallLists) {
  EXPECT_EQ(testing::read_file(kExamples + "outbound.his"), generated_from(kExamples + "outbound.txt"));
  EXPECT_EQ(testing::read_file(kExamples + "inbound.his"), generated_from(kExamples + "inbound.txt"));
}

TEST(Examples, ScreensAreWhatTheToolWrites) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir / "build");
  // The folder without its trailing separator, which MinGW's library cannot copy from.
  std::filesystem::copy(std::filesystem::path(kExamples).parent_path(), dir / "examples");
  testing::ProcessResult r =
      testing::run_tool({"-c", "../examples/brivalto.cfg"}, {.cwd = dir / "build"});
  ASSERT_EQ(r.status, 0) << r.out;
  for (const char* screen : {"outgoing.ans", "incoming.ans"}) {
    EXPECT_EQ(without_date(testing::read_file(dir / "build/" + screen)),
              without_date(testing::read_file(kExamples + screen)))
        << screen;
  }
}

}  // namespace
}  // namespace brivalto
