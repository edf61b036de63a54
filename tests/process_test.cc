// The built executable, run as a script would run it.
#include <string>
#include <vector>

#include "app/run.h"
#include "captured_console.h"
#include "gtest/gtest.h"
#include "platform/platform.h"
#include "process_support.h"
#include "support.h"

namespace brivalto {
namespace {

using testing::run_tool;

TEST(Process, PipedHelpIsCodePage437WithoutScreenClearing) {
  testing::ProcessResult r = run_tool({"-?"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.substr(0, 27), "\r\n\r\nBrivalto v1.11.970905\r\n");
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
  EXPECT_NE(r.out.find("standartm\x84\xe1" "ig BRIVALTO.CFG\r\n"), std::string::npos);
  EXPECT_EQ(r.out.find("\xC3"), std::string::npos) << "no UTF-8 in a pipe";
}

TEST(Process, ExitStatuses) {
  testing::TempDir dir;
  testing::Mailbox box(dir);
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string output_end;
  };
  const Case cases[] = {
      {{"-v"}, 0, "Magic: BRIVALTO\r\n\r\n\r\n\r\n\r\n"},
      {{"-q"}, 2, "BRIVALTO -?   zeigt eine Kurzhilfe an\r\n"},
      {{""}, 2, "BRIVALTO -?   zeigt eine Kurzhilfe an\r\n"},
      {{"-c"}, 2, "-c ohne Angabe eines Konfigurationsfiles verwendet!\r\n"},
      {{"-c", dir / "fehlt.cfg"}, 1, "Konfigurations-Fehler - beendet"},
      {{"-c", box.config}, 0, "Fertig\r\n"},
  };
  for (const Case& c : cases) {
    testing::ProcessResult r = run_tool(c.arguments, {.cwd = dir.path()});
    EXPECT_EQ(r.status, c.status) << c.arguments[0];
    ASSERT_GE(r.out.size(), c.output_end.size());
    EXPECT_EQ(r.out.substr(r.out.size() - c.output_end.size()), c.output_end) << c.arguments[0];
  }
}

TEST(Process, DefaultConfigurationIsReadFromTheCurrentDirectory) {
  testing::TempDir dir;
  testing::Mailbox box(dir);
  testing::write_file(dir / "BRIVALTO.CFG", testing::read_file(box.config));
  testing::ProcessResult r = run_tool({}, {.cwd = dir.path()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.substr(0, 38), "Starte...\r\n   Konfiguration einlesen\r\n");
  EXPECT_TRUE(testing::exists(box.outbound_screen));
  EXPECT_TRUE(testing::exists(box.inbound_screen));
}

// Through a pipe the executable writes exactly the texts the run makes: no
// line-end translation, no transcoding, no screen clearing.
TEST(Process, PipedOutputIsTheRunsTextByteForByte) {
  testing::TempDir dir;
  testing::Mailbox box(dir);
  const std::vector<std::string> cases[] = {
      {"-h"}, {"-v"}, {"-x"}, {"-c"}, {"-c", box.config}, {"-c", dir / "fehlt.cfg"}};
  for (const std::vector<std::string>& arguments : cases) {
    testing::ProcessResult r = run_tool(arguments, {.cwd = dir.path()});
    CapturedConsole console;
    int status = run(arguments, platform::local_date_today(), console);
    EXPECT_EQ(r.status, status) << arguments[0];
    EXPECT_EQ(r.out, console.text) << arguments[0];
    EXPECT_EQ(r.err, console.errors) << arguments[0];
  }
}

}  // namespace
}  // namespace brivalto
