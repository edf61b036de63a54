// brivalto.exe started as a mailer's event would start it, with the faults
// that a Windows mailbox meets.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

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

// A configuration named with letters beyond ASCII, typed in a console or
// written in a batch file. The name is taken from the wide command line in
// the OEM code page, the code page of the paths in the configuration and of
// the console's text, and echoed in it.
TEST(ProcessWin32, ConfigurationNamedBeyondAsciiIsFoundAndEchoedInOemBytes) {
  if (::GetOEMCP() != 437 && ::GetOEMCP() != 850) GTEST_SKIP() << "OEM code page " << ::GetOEMCP();
  testing::TempDir dir;
  testing::Mailbox box(dir);
  const std::filesystem::path root(dir.path());
  std::filesystem::create_directory(root / L"F\u00fcr alle");
  struct Case {
    const wchar_t* name;  // the configuration's name, as the command line has it
    std::string echoed;   // the bytes it is shown in
    int status;
  };
  const Case cases[] = {
      {L"M\u00fch.cfg", "M\x81h.cfg", 0},
      {L"F\u00fcr alle\\\u00dcbersicht.cfg", "F\x81r alle\\\x9a" "bersicht.cfg", 0},
      // No OEM letter is like enough: the look-alike S.cfg is not read instead.
      {L"\u0160.cfg", "?.cfg", 1},
  };
  for (const wchar_t* copy : {L"M\u00fch.cfg", L"F\u00fcr alle\\\u00dcbersicht.cfg", L"S.cfg"})
    ASSERT_TRUE(::CopyFileW(std::filesystem::path(box.config).wstring().c_str(),
                            (root / copy).wstring().c_str(), TRUE));
  for (const Case& c : cases) {
    // The test support hands arguments over in the ANSI code page, from
    // which the tool is started with the wide command line.
    char argument[64];
    BOOL lacking = FALSE;
    int n = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, c.name, -1, argument,
                                  sizeof argument, nullptr, &lacking);
    if (n <= 0 || lacking) {
      ADD_FAILURE() << "the ANSI code page " << ::GetACP() << " cannot pass " << c.echoed;
      continue;
    }
    std::filesystem::remove(box.outbound_screen);
    std::filesystem::remove(box.inbound_screen);
    testing::ProcessResult r = run_tool({"-c", argument}, {.cwd = dir.path()});
    EXPECT_EQ(r.status, c.status) << c.echoed << "\n" << r.out;
    EXPECT_NE(r.out.find("   Verwende Konfigurationsfile: " + c.echoed + "\r\n"), std::string::npos)
        << r.out;
    if (c.status == 0) {
      EXPECT_TRUE(testing::exists(box.outbound_screen)) << c.echoed;
      EXPECT_TRUE(testing::exists(box.inbound_screen)) << c.echoed;
    } else {
      EXPECT_NE(r.out.find("Konfigurationsdatei:\r\n    " + c.echoed + "\r\n"), std::string::npos)
          << r.out;
      EXPECT_FALSE(testing::exists(box.outbound_screen)) << c.echoed;
    }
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
  for (std::size_t i = 1; i < calls.size(); ++i) {
    const HistoryRecord record = testing::decoded(calls[i]);
    screen_call_row(record, format_address(record).view(), expected);
  }
  for (std::size_t i = calls.size() - 1; i < kMinimumRows; ++i) expected += screen_empty_row();
  expected += screen_footer();
  EXPECT_EQ(screen, expected);
}

}  // namespace
}  // namespace brivalto
