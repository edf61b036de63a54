/*
 * Runs the whole stage against a file system held in memory and checks what it leaves there: both
 * screens written, the leftovers of an earlier run gone, and no directory listed more often than
 * needed.
 */
#include "stats/statistics_stage.h"

#include <string>
#include <vector>

#include "captured_console.h"
#include "fake_file_system.h"
#include "gtest/gtest.h"
#include "support.h"

namespace brivalto::stats {
namespace {

const Date kToday{2026, 12, 20};

// Both screens, with a leftover of a killed run beside each. Where they
// share a directory, it is listed once for the two.
TEST(StatisticsStage, ScreensInOneDirectoryListItOnce) {
  struct Case {
    std::string outbound, inbound;
    int listings;
  };
  const Case cases[] = {
      {"/box/out.ans", "/box/in.ans", 1},
      {"/box/out.ans", "/other/in.ans", 2},
  };
  for (const Case& c : cases) {
    testing::FakeFileSystem fs;
    fs.add_directory("/fd");
    fs.add_directory("/box");
    // Present in both cases, used as a screen's directory in the second one only.
    fs.add_directory("/other");
    fs.add_file("/fd/outbound.his", encode_calls(testing::sample_calls(5)));
    fs.add_file("/fd/inbound.his", encode_calls(testing::sample_calls(5)));
    const std::string hex(24, '7');
    std::vector<std::string> leftovers;
    for (const std::string& screen : {c.outbound, c.inbound}) {
      // The slash stays with the directory: "/box/out.ans" gives "/box/" and "out.ans", so the
      // leftover lies beside its screen.
      const std::size_t slash = screen.rfind('/');
      leftovers.push_back(screen.substr(0, slash + 1) +
                          testing::temporary_name(screen.substr(slash + 1), hex));
      fs.add_file(leftovers.back(), "");
    }
    config::Settings settings;
    settings.mailer_directory = "/fd/";
    settings.outbound_screen = c.outbound;
    settings.inbound_screen = c.inbound;
    settings.maximum = 50;
    settings.period = 32767;
    CapturedConsole console;
    files::RunFiles run(fs);
    ASSERT_TRUE(run_statistics_stage(settings, kToday, console, run, "")) << console.errors;
    // Two screens in /box cost one listing; /box and /other cost one each.
    EXPECT_EQ(fs.listings(), c.listings) << c.inbound;
    // Checked for both screens, so the shared listing must also serve the second one.
    for (const std::string& leftover : leftovers) EXPECT_FALSE(fs.exists(leftover)) << leftover;
    EXPECT_TRUE(fs.exists(c.outbound));
    EXPECT_TRUE(fs.exists(c.inbound));
  }
}

}  // namespace
}  // namespace brivalto::stats
