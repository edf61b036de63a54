// The executable on a pseudo-terminal, as an operator sees it.
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "process_support.h"
#include "support.h"

namespace brivalto {
namespace {

// The locale variables as given; an empty value leaves a variable unset,
// kSetEmpty sets it to the empty string.
struct Locale {
  std::string lc_all, lc_ctype, lang;
};
const std::string kSetEmpty = "(set, empty)";

testing::ProcessResult run_on_terminal(const std::vector<std::string>& arguments,
                                       const Locale& locale, const std::string& cwd) {
  testing::ProcessOptions options;
  options.cwd = cwd;
  options.stdout_on_terminal = true;
  for (const auto& [name, value] : {std::pair<std::string, std::string>{"LC_ALL", locale.lc_all},
                                    {"LC_CTYPE", locale.lc_ctype},
                                    {"LANG", locale.lang}}) {
    options.environment.emplace_back(name, value == kSetEmpty ? "" : value);
    if (value == kSetEmpty) options.empty_environment.push_back(name);
  }
  return testing::RunningTool(arguments, options).wait(60);
}

const std::string kUtf8Help = "standartm\xC3\xA4\xC3\x9Fig BRIVALTO.CFG\r\n";
const std::string kCp437Help =
    "standartm\x84\xe1"
    "ig BRIVALTO.CFG\r\n";

TEST(Terminal, Utf8TerminalGetsTranscodedTextAndAClearedScreen) {
  testing::TempDir dir;
  testing::ProcessResult help = run_on_terminal({"-h"}, {"", "", "C.UTF-8"}, dir.path());
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.substr(0, 7), "\x1b[2J\x1b[H");
  EXPECT_NE(help.out.find(kUtf8Help), std::string::npos) << help.out;

  testing::Mailbox box(dir);
  testing::ProcessResult run = run_on_terminal({"-c", box.config}, {"", "", "C.UTF-8"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("      \xC3\x96"
                         "ffne:    " +
                         box.outbound_his + "\r\n"),
            std::string::npos);
  EXPECT_NE(run.out.find("      Schlie\xC3\x9F"
                         "e: "),
            std::string::npos);
  EXPECT_NE(run.out.find(" Tage zur\xC3\xBC"
                         "ck\r\n"),
            std::string::npos);
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << "only help and version clear the screen";
}

TEST(Terminal, OtherLocaleGetsCodePage437) {
  testing::TempDir dir;
  testing::ProcessResult help = run_on_terminal({"-v"}, {"", "", "C"}, dir.path());
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.substr(0, 7), "\x1b[2J\x1b[H");
  EXPECT_NE(help.out.find("Magic: BRIVALTO"), std::string::npos);
  testing::ProcessResult h = run_on_terminal({"-h"}, {"", "", "C"}, dir.path());
  EXPECT_NE(h.out.find(kCp437Help), std::string::npos);
}

// Standard error on a terminal is judged on its own: the locale is read for
// it although standard output is a pipe, which keeps code page 437.
TEST(Terminal, StandardErrorAloneOnATerminal) {
  struct Case {
    std::string lang;
    std::string counts;  // "zählt" in the reason, as the terminal gets it
  };
  const Case cases[] = {{"C.UTF-8", "z\xC3\xA4hlt"}, {"C", "z\x84hlt"}};
  for (const Case& c : cases) {
    testing::ProcessOptions options;
    options.stderr_on_terminal = true;
    options.environment = {{"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LANG", c.lang}};
    testing::ProcessResult r = testing::RunningTool({"-x"}, options).wait(60);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "Unbekannter Parameter: -x\r\nBRIVALTO -?   zeigt eine Kurzhilfe an\r\n");
    EXPECT_NE(r.err.find("es " + c.counts + " das zweite Zeichen"), std::string::npos)
        << c.lang << ": " << r.err;
  }
}

// The first of LC_ALL, LC_CTYPE and LANG that is set names the locale; one
// that is not installed still says by its name whether it uses UTF-8. One
// set to the empty string counts as not set. "xx_XX" is a language no
// system has a locale for.
TEST(Terminal, LocaleVariablesDecideTheEncoding) {
  struct Case {
    const char* what;
    Locale locale;
    bool utf8;
  };
  const Case cases[] = {
      {"installed UTF-8 in LANG", {"", "", "C.UTF-8"}, true},
      {"installed C in LANG", {"", "", "C"}, false},
      {"nothing set", {"", "", ""}, false},
      {"LC_ALL before LANG", {"C", "", "C.UTF-8"}, false},
      {"LC_CTYPE before LANG", {"", "C", "C.UTF-8"}, false},
      {"LC_ALL before LC_CTYPE", {"C.UTF-8", "C", ""}, true},
      {"uninstalled UTF-8 in LANG", {"", "", "xx_XX.UTF-8"}, true},
      {"uninstalled, spelt utf8", {"", "", "xx_XX.utf8"}, true},
      {"uninstalled Latin-1 in LANG", {"", "", "xx_XX.ISO-8859-1"}, false},
      {"uninstalled UTF-8 in LC_ALL before C in LANG", {"xx_XX.UTF-8", "", "C"}, true},
      {"uninstalled Latin-1 in LC_ALL before UTF-8", {"xx_XX.ISO-8859-1", "", "C.UTF-8"}, false},
      {"uninstalled UTF-8 in LC_CTYPE before C in LANG", {"", "xx_XX.UTF-8", "C"}, true},
      {"uninstalled Latin-1 in LC_CTYPE before UTF-8", {"", "xx_XX.ISO-8859-1", "C.UTF-8"}, false},
      {"LC_ALL empty, installed UTF-8 in LANG", {kSetEmpty, "", "C.UTF-8"}, true},
      {"LC_ALL empty, installed C in LC_CTYPE before UTF-8", {kSetEmpty, "C", "C.UTF-8"}, false},
      {"LC_ALL empty, uninstalled UTF-8 in LANG", {kSetEmpty, "", "xx_XX.UTF-8"}, true},
      {"LC_ALL empty, uninstalled UTF-8 in LC_CTYPE before C",
       {kSetEmpty, "xx_XX.UTF-8", "C"},
       true},
      {"LC_ALL and LC_CTYPE empty, uninstalled UTF-8 in LANG",
       {kSetEmpty, kSetEmpty, "xx_XX.UTF-8"},
       true},
  };
  testing::TempDir dir;
  for (const Case& c : cases) {
    testing::ProcessResult help = run_on_terminal({"-h"}, c.locale, dir.path());
    EXPECT_EQ(help.status, 0) << c.what;
    EXPECT_NE(help.out.find(c.utf8 ? kUtf8Help : kCp437Help), std::string::npos)
        << c.what << ": " << help.out;
  }
}

// Each stream is judged by its own terminal: with a UTF-8 locale, the one
// on a terminal gets UTF-8 and the one redirected code page 437, whichever
// of the two it is. An out-of-range period writes a hint with an "\xe1"
// on standard error and the echo with a "\x81" on standard output.
TEST(Terminal, EachStreamIsEncodedForItsOwnTerminal) {
  struct Case {
    const char* what;
    bool out_terminal, err_terminal;
  };
  const Case cases[] = {
      {"standard output alone on a terminal", true, false},
      {"standard error alone on a terminal", false, true},
      {"neither on a terminal", false, false},
  };
  const std::string out_cp437 =
      " Tage zur\x81"
      "ck\r\n";
  const std::string out_utf8 =
      " Tage zur\xC3\xBC"
      "ck\r\n";
  const std::string err_cp437 =
      "Die Zahl liegt au\xe1"
      "erhalb";
  const std::string err_utf8 =
      "Die Zahl liegt au\xC3\x9F"
      "erhalb";
  testing::TempDir dir;
  testing::Mailbox box(dir);
  box.configure("zeitraum 99999\r\n");
  for (const Case& c : cases) {
    testing::ProcessOptions options;
    options.cwd = dir.path();
    options.stdout_on_terminal = c.out_terminal;
    options.stderr_on_terminal = c.err_terminal;
    options.environment = {{"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LANG", "C.UTF-8"}};
    testing::ProcessResult run = testing::RunningTool({"-c", box.config}, options).wait(60);
    EXPECT_EQ(run.status, 0) << c.what;
    EXPECT_NE(run.out.find(c.out_terminal ? out_utf8 : out_cp437), std::string::npos)
        << c.what << ": " << run.out;
    EXPECT_NE(run.err.find(c.err_terminal ? err_utf8 : err_cp437), std::string::npos)
        << c.what << ": " << run.err;
  }
}

}  // namespace
}  // namespace brivalto
