// brivalto.exe started as a mailer's event would start it, with the faults
// that a Windows mailbox meets.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/platform.h"
#include "process_support.h"
#include "stats/screen_layout.h"
#include "support.h"

namespace brivalto {
namespace {

using testing::list_dir;
using testing::read_file;
using testing::run_tool;

std::string tail(const std::string& text, std::size_t n) {
  return text.size() < n ? text : text.substr(text.size() - n);
}

TEST(ProcessWin32, MissingHistoryFileEndsWithStatus3) {
  testing::TempDir dir;
  testing::Mailbox box(dir);
  std::filesystem::remove(box.outbound_his);
  testing::ProcessResult r = run_tool({"-c", box.config}, {.cwd = dir.path()});
  EXPECT_EQ(r.status, 3);
  const std::string expected = "\r\n   Erzeuge Outbound-Statistik\r\n      \x99" "ffne:    " +
                               box.outbound_his + "\r\n!!! Kann Datei " + box.outbound_his +
                               " nicht \x94" "ffnen\r\n";
  EXPECT_EQ(tail(r.out, expected.size()), expected);
  EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"brivalto.cfg", "fd"}));
}

TEST(ProcessWin32, UnknownParameterEndsWithStatus2) {
  for (const char* argument : {"-q", "/x", "--c"}) {
    testing::ProcessResult r = run_tool({argument});
    EXPECT_EQ(r.status, 2) << argument;
    const std::string expected = std::string("Unbekannter Parameter: ") + argument + "\r\n";
    EXPECT_EQ(r.out.substr(0, expected.size()), expected) << argument;
  }
}

// The screen names a history file in another spelling: other letter case
// and separators. The mailer's file must stay as it is.
TEST(ProcessWin32, ScreenSpelledAsAMailerFileIsNotWritten) {
  testing::TempDir dir;
  testing::Mailbox box(dir);
  std::string spelled = box.inbound_his;
  std::replace(spelled.begin(), spelled.end(), '/', '\\');
  std::transform(spelled.begin(), spelled.end(), spelled.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
  box.outbound_screen = spelled;
  box.configure();
  const std::string before = read_file(box.inbound_his);
  testing::ProcessResult r = run_tool({"-c", box.config}, {.cwd = dir.path()});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.out.find("!!! Kann Datei " + spelled + " nicht \x94" "ffnen\r\n"), std::string::npos)
      << r.out;
  EXPECT_EQ(read_file(box.inbound_his), before);
  EXPECT_EQ(list_dir(box.mailer), (std::vector<std::string>{"inbound.his", "outbound.his"}));
}

// Scheduled without a console, or with a log reader that went away: the
// screens are still made.
TEST(ProcessWin32, MissingOrClosedStandardHandlesDoNotStopTheRun) {
  struct Case {
    const char* what;
    bool without_stdin, without_stdout, without_stderr, close_stdout;
  };
  const Case cases[] = {
      {"no standard output", false, true, false, false},
      {"no standard handles at all", true, true, true, false},
      {"reader of standard output gone", false, false, false, true},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    testing::Mailbox box(dir);
    testing::ProcessOptions options;
    options.cwd = dir.path();
    options.without_stdin = c.without_stdin;
    options.without_stdout = c.without_stdout;
    options.without_stderr = c.without_stderr;
    options.close_stdout = c.close_stdout;
    testing::ProcessResult r = run_tool({"-c", box.config}, options);
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_TRUE(testing::exists(box.outbound_screen)) << c.what;
    EXPECT_TRUE(testing::exists(box.inbound_screen)) << c.what;
    EXPECT_EQ(list_dir(dir.path()),
              (std::vector<std::string>{"brivalto.cfg", "fd", "in.ans", "out.ans"}))
        << c.what;
  }
}

// Records whose bytes hold CR LF and Ctrl-Z, in the numbers and in the
// name, are read as data: a text-mode read would shorten or end the file.
TEST(ProcessWin32, HistoryBytesThatLookLikeTextControlsAreData) {
  testing::TempDir dir;
  testing::Mailbox box(dir);
  std::vector<Call> calls = testing::sample_calls(4);
  for (Call& call : calls) {
    call.net = 0x1A0A;
    call.node = 0x0A0D;
    call.bytes_sent = 0x0D0A1A;
    call.name = "CR\r\nLF\x1A" "Ende";
  }
  testing::write_file(box.outbound_his, encode_calls(calls));
  Date today{};
  std::string screen;
  for (int attempt = 0; attempt < 2; ++attempt) {  // a run across midnight changes the date
    today = platform::local_date_today();
    ASSERT_EQ(run_tool({"-c", box.config}, {.cwd = dir.path()}).status, 0);
    screen = read_file(box.outbound_screen);
    if (platform::local_date_today().day == today.day) break;
  }
  std::string expected = screen_header(Direction::kOutgoing, "Test Box", today);
  for (std::size_t i = 1; i < calls.size(); ++i)
    expected += screen_call_row(testing::decoded(calls[i]));
  for (std::size_t i = calls.size() - 1; i < kMinimumRows; ++i) expected += screen_empty_row();
  expected += screen_footer();
  EXPECT_EQ(screen, expected);
}

}  // namespace
}  // namespace brivalto
