// The shipped example stays what its sources and the tool make of it.
#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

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

// Columns a terminal shows for one line of a screen: escape sequences and
// the line end take none.
std::vector<int> widths_of_lines(const std::string& screen) {
  std::vector<int> widths;
  int columns = 0;
  for (std::size_t i = 0; i < screen.size(); ++i) {
    if (screen[i] == '\x1b') {
      while (i < screen.size() && !(screen[i] >= 'A' && screen[i] <= 'z' && screen[i] != '[')) ++i;
    } else if (screen[i] == '\n') {
      widths.push_back(columns);
      columns = 0;
    } else if (screen[i] != '\r') {
      ++columns;
    }
  }
  return widths;
}

// The README shows the outgoing screen as callers usually see it, and the
// incoming one to explain what a call of 100 minutes or more does.
TEST(Examples, OutgoingFitsItsBoxAndIncomingHasOneWidenedRow) {
  std::vector<int> outgoing = widths_of_lines(testing::read_file(kExamples + "outgoing.ans"));
  EXPECT_EQ(outgoing, std::vector<int>(outgoing.size(), 79));
  std::vector<int> incoming = widths_of_lines(testing::read_file(kExamples + "incoming.ans"));
  EXPECT_EQ(std::count(incoming.begin(), incoming.end(), 80), 1);
  EXPECT_EQ(std::count(incoming.begin(), incoming.end(), 79),
            static_cast<long>(incoming.size()) - 1);
}

TEST(Examples, HistoryFilesAreMadeFromTheirCallLists) {
  EXPECT_EQ(testing::read_file(kExamples + "outbound.his"),
            generated_from(kExamples + "outbound.txt"));
  EXPECT_EQ(testing::read_file(kExamples + "inbound.his"),
            generated_from(kExamples + "inbound.txt"));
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
