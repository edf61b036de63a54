// A generated screen shown the way a caller's ANSI terminal shows it: tmux
// runs an 80-column pane, the screen goes in as UTF-8, and the grid is read
// back with capture-pane.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "process_support.h"
#include "support.h"

namespace brivalto {
namespace {

std::string output_of(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

bool have(const char* program) {
  return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// The grid as code points per cell, one row per entry.
std::vector<std::u32string> grid_of(const std::string& utf8) {
  std::vector<std::u32string> rows(1);
  for (std::size_t i = 0; i < utf8.size();) {
    unsigned char b = static_cast<unsigned char>(utf8[i]);
    char32_t c;
    int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k <= extra && i + static_cast<std::size_t>(k) < utf8.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
    i += static_cast<std::size_t>(extra) + 1;
    if (c == U'\n')
      rows.emplace_back();
    else
      rows.back() += c;
  }
  return rows;
}

std::u32string cells(const std::u32string& row, std::size_t from, std::size_t count) {
  return from < row.size() ? row.substr(from, count) : U"";
}

std::u32string u32(const std::string& ascii) { return std::u32string(ascii.begin(), ascii.end()); }

std::string today() { return output_of("date +%d.%m.%y").substr(0, 8); }

TEST(Tmux, ScreenStandsInItsColumns) {
  if (!have("tmux") || !have("iconv") || !have("timeout"))
    GTEST_SKIP() << "tmux, iconv or timeout not installed: terminal rendering not checked";
  testing::TempDir dir;
  testing::Mailbox box(dir);
  // The screen's date is the day of the run: midnight may fall on either side.
  const std::string day_before = today();
  ASSERT_EQ(testing::run_tool({"-c", box.config}).status, 0);
  const std::string day_after = today();
  const std::string utf8 = dir / "out.utf8";
  ASSERT_EQ(std::system(("iconv -f CP437 -t UTF-8 " + box.outbound_screen + " > " + utf8).c_str()),
            0);

  const std::string socket = dir / "tmux.sock";
  // Every tmux command is bounded, so that a stuck server fails the test.
  const std::string tmux = "LANG=C.UTF-8 timeout 10 tmux -u -S " + socket + " -f /dev/null ";
  ASSERT_EQ(
      std::system((tmux + "new-session -d -x 80 -y 30 -s caller 'cat " + utf8 + "; exec sleep 60'")
                      .c_str()),
      0);
  // The pane shows the screen once cat has run: look until the shadow line
  // is there, for at most ten seconds.
  std::vector<std::u32string> grid;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    grid = grid_of(output_of(tmux + "capture-pane -p -t caller"));
    if (grid.size() > 21 && cells(grid[21], 1, 3) == U"▀▀▀") break;
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The session may have ended already; the server goes either way.
  [[maybe_unused]] int killed = std::system((tmux + "kill-server 2>/dev/null").c_str());

  // The 3 calls of the sample after its first record: 5 header lines,
  // 15 rows, the footer line and the shadow line.
  ASSERT_GT(grid.size(), 21u);
  EXPECT_EQ(cells(grid[0], 0, 1), U"┌");
  EXPECT_EQ(cells(grid[0], 77, 2), U"┐▄");
  for (std::size_t row = 1; row <= 19; ++row) {
    std::u32string left = cells(grid[row], 0, 1);
    EXPECT_TRUE(left == U"│" || left == U"├") << "row " << row;
    std::u32string right = cells(grid[row], 77, 2);
    EXPECT_TRUE(right == U"│█" || right == U"┤█") << "row " << row;
  }
  EXPECT_EQ(cells(grid[20], 0, 1), U"└");
  EXPECT_EQ(cells(grid[20], 77, 2), U"┘█");
  EXPECT_EQ(cells(grid[20], 39, 36), u32("[Brivalto v1.11 v. Quorvelandimarsk]"));
  EXPECT_EQ(cells(grid[21], 1, 78), std::u32string(78, U'▀'));

  // Title line: BBS name, title, date in their columns.
  EXPECT_EQ(cells(grid[1], 2, 8 + 27), u32("Test Box - Abgegangene Mailercalls "));
  const std::u32string date = cells(grid[1], 68, 8);
  EXPECT_TRUE(date == u32(day_before) || date == u32(day_after))
      << day_before << " or " << day_after;
  // Column heads and the first call: date, name and address columns.
  EXPECT_EQ(cells(grid[3], 1, 5), u32("Datum"));
  EXPECT_EQ(cells(grid[3], 14, 4), u32("Name"));
  EXPECT_EQ(cells(grid[3], 36, 7), u32("Adresse"));
  EXPECT_EQ(cells(grid[5], 1, 12), u32("02.12  03:11"));
  EXPECT_EQ(cells(grid[5], 14, 21), u32("System 1             "));
  EXPECT_EQ(cells(grid[5], 37, 7), u32("2:240/6"));
  EXPECT_EQ(cells(grid[8], 1, 76), std::u32string(76, U' ')) << "an empty row";
}

// A screen named /dev/stdout on the operator's terminal goes to that
// terminal, as the console lines do, and the run ends as any other.
TEST(Tmux, AScreenOnStandardOutputShowsOnTheTerminal) {
  if (!have("tmux") || !have("timeout"))
    GTEST_SKIP() << "tmux or timeout not installed: the terminal not checked";
  testing::TempDir dir;
  testing::Mailbox box(dir);
  box.configure("outbound /dev/stdout\r\n");
  std::string command;
  for (const std::string& word : testing::tool_command()) command += "'" + word + "' ";
  command += "-c '" + box.config + "'; echo STATUS=$?; exec sleep 60";
  testing::write_file(dir / "run.sh", command + "\n");
  const std::string socket = dir / "tmux.sock";
  const std::string tmux = "LANG=C.UTF-8 timeout 10 tmux -u -S " + socket + " -f /dev/null ";
  ASSERT_EQ(std::system(
                (tmux + "new-session -d -x 80 -y 60 -s sysop 'sh " + dir / "run.sh" + "'").c_str()),
            0);
  std::string pane;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (pane.find("STATUS=") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pane = output_of(tmux + "capture-pane -p -S -200 -t sysop");
  }
  [[maybe_unused]] int killed = std::system((tmux + "kill-server 2>/dev/null").c_str());
  EXPECT_NE(pane.find("STATUS=0"), std::string::npos) << pane;
  EXPECT_NE(pane.find("Test Box - Abgegangene Mailercalls"), std::string::npos) << pane;
  EXPECT_NE(pane.find("Fertig"), std::string::npos) << pane;
}

// The preview on a UTF-8 terminal: the outgoing screen, pushed into the
// pane's history by the incoming screen's clear-screen sequence, and the
// incoming screen in the pane, each in its columns.
TEST(Tmux, PreviewShowsBothScreens) {
  if (!have("tmux") || !have("timeout"))
    GTEST_SKIP() << "tmux or timeout not installed: terminal rendering not checked";
  testing::TempDir dir;
  testing::Mailbox box(dir);
  const std::string socket = dir / "tmux.sock";
  const std::string tmux = "LANG=C.UTF-8 timeout 10 tmux -u -S " + socket + " -f /dev/null ";
  std::string command;
  for (const std::string& word : testing::preview_command()) command += "'" + word + "' ";
  command += "-c '" + box.config + "' 2>/dev/null; exec sleep 60";
  ASSERT_EQ(std::system((tmux + "new-session -d -x 80 -y 30 -s sysop \"" + command + "\"").c_str()),
            0);
  // Both shadow lines once the preview has run: the whole history, looked
  // at for at most ten seconds (an emulated tool starts slowly).
  std::vector<std::u32string> grid;
  std::vector<std::size_t> shadows;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    grid = grid_of(output_of(tmux + "capture-pane -p -S - -t sysop"));
    shadows.clear();
    for (std::size_t row = 0; row < grid.size(); ++row)
      if (cells(grid[row], 1, 78) == std::u32string(78, U'▀')) shadows.push_back(row);
    if (shadows.size() == 2) break;
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  [[maybe_unused]] int killed = std::system((tmux + "kill-server 2>/dev/null").c_str());

  ASSERT_EQ(shadows.size(), 2u) << "two screens";
  const std::u32string titles[] = {u32("Test Box - Abgegangene Mailercalls "),
                                   u32("Test Box - Eingegangene Mailercalls")};
  for (std::size_t screen = 0; screen < 2; ++screen) {
    // 5 header lines, 15 rows, the footer line and the shadow line.
    ASSERT_GE(shadows[screen], 21u);
    const std::size_t top = shadows[screen] - 21;
    EXPECT_EQ(cells(grid[top], 0, 1), U"┌") << screen;
    EXPECT_EQ(cells(grid[top], 77, 2), U"┐▄") << screen;
    EXPECT_EQ(cells(grid[top + 1], 2, 8 + 27), titles[screen]);
    EXPECT_EQ(cells(grid[top + 3], 1, 5), u32("Datum")) << screen;
    EXPECT_EQ(cells(grid[top + 5], 1, 12), u32("02.12  03:11")) << screen;
    EXPECT_EQ(cells(grid[top + 5], 37, 7), u32("2:240/6")) << screen;
    EXPECT_EQ(cells(grid[top + 20], 0, 1), U"└") << screen;
    EXPECT_EQ(cells(grid[top + 20], 39, 36), u32("[Brivalto v1.11 v. Quorvelandimarsk]")) << screen;
  }
}

}  // namespace
}  // namespace brivalto
