// brivalto.exe started as a mailer's event would start it, with what only
// Windows has: the command line in wide characters. The rules that hold on
// every system are in process_test.cc.
#include <filesystem>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/windows_preamble_win32.h"
#include "process_support.h"
#include "stats/screen_layout.h"
#include "support.h"

namespace brivalto {
namespace {

using testing::run_tool;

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
      {L"F\u00fcr alle\\\u00dcbersicht.cfg",
       "F\x81r alle\\\x9a"
       "bersicht.cfg",
       0},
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

}  // namespace
}  // namespace brivalto
