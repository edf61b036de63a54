#include "config/read_configuration.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "captured_console.h"
#include "gtest/gtest.h"
#include "support.h"

namespace brivalto {
namespace {

using testing::TempDir;

struct Outcome {
  bool ok;
  std::string console;
  Settings settings;
};

Outcome read_config_bytes(const std::string& bytes) {
  TempDir dir;
  std::string path = dir / "BRIVALTO.CFG";
  testing::write_file(path, bytes);
  Outcome o{false, "", {}};
  CapturedConsole console;
  o.ok = read_configuration(path, o.settings, console);
  o.console = console.text;
  return o;
}

const std::string kComplete =
    "pfad C:\\FD\\\n"
    "zeitraum 7\n"
    "maximal 50\n"
    "outbound C:\\BBS\\OUT.ANS\n"
    "inbound C:\\BBS\\IN.ANS\n"
    "bbs Die Box\n";

const std::string kCompleteEcho =
    "   Konfiguration einlesen\r\n"
    "      FD-Pfad:\tC:\\FD\\\r\n"
    "      Zeitraum:\t7 Tage zur\x81" "ck\r\n"
    "      Maximal:\t50 Caller\r\n"
    "      Outbound:\tC:\\BBS\\OUT.ANS\r\n"
    "      Inbound:\tC:\\BBS\\IN.ANS\r\n"
    "      BBS-Name:\tDie Box\r\n"
    "      Ignoriert werden 0 Adressen.\r\n";

TEST(ReadConfiguration, CompleteFileEchoesEverySettingInFileOrder) {
  Outcome o = read_config_bytes(kComplete);
  EXPECT_TRUE(o.ok);
  EXPECT_EQ(o.console, kCompleteEcho);
  EXPECT_EQ(o.settings.mailer_directory, "C:\\FD\\");
  EXPECT_EQ(o.settings.period, 7);
  EXPECT_EQ(o.settings.maximum, 50);
  EXPECT_EQ(o.settings.outbound_screen, "C:\\BBS\\OUT.ANS");
  EXPECT_EQ(o.settings.inbound_screen, "C:\\BBS\\IN.ANS");
  EXPECT_EQ(o.settings.bbs_name, "Die Box");
  EXPECT_TRUE(o.settings.ignore_list.empty());
}

TEST(ReadConfiguration, DosLineEndsAndCtrlZReadLikeUnixText) {
  std::string dos;
  for (char c : kComplete) {
    if (c == '\n') dos += '\r';
    dos += c;
  }
  Outcome with_crlf = read_config_bytes(dos + "\x1A" "bbs Nicht mehr\r\n");
  EXPECT_TRUE(with_crlf.ok);
  EXPECT_EQ(with_crlf.console, kCompleteEcho);
  EXPECT_EQ(with_crlf.settings.bbs_name, "Die Box");
}

// One value per case: the line as written and what is stored.
struct ValueCase {
  const char* name;
  std::string line;
  std::string stored_path;
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class TextValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(TextValue, IsStoredAsReadAndCut) {
  const ValueCase& c = GetParam();
  // The line under test comes last, so that it may end the file.
  Outcome o = read_config_bytes("zeitraum 1\nmaximal 1\noutbound o\ninbound i\nbbs b\n" + c.line);
  EXPECT_TRUE(o.ok) << o.console;
  EXPECT_EQ(o.settings.mailer_directory, c.stored_path);
  EXPECT_NE(o.console.find("      FD-Pfad:\t" + c.stored_path + "\r\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextValue,
    ::testing::Values(
        ValueCase{"Capitals", "PFAD c:\\fd\\\n", "c:\\fd\\"},
        ValueCase{"MixedCase", "PfAd x\n", "x"},
        ValueCase{"NoClosingBackslash", "pfad c:\\fd\n", "c:\\fd"},
        ValueCase{"LeadingBlanksKept", "pfad   /fd/\n", "  /fd/"},
        ValueCase{"TrailingBlanksKept", "pfad /fd/  \n", "/fd/  "},
        ValueCase{"KeywordAloneIsEmpty", "pfad\n", ""},
        ValueCase{"KeywordAndBlankIsEmpty", "pfad \n", ""},
        ValueCase{"LastLineWithoutLineFeed", "pfad /last/", "/last/"},
        ValueCase{"LoneCrStaysInText", "pfad /a\rb/\n", "/a\rb/"},
        ValueCase{"CrCrLfKeepsOneCr", "pfad /a/\r\r\n", "/a/\r"},
        ValueCase{"CtrlZMidLineEndsFileKeepingTheStart", "pfad /z/\x1Azzz\n", "/z/"},
        ValueCase{"NulEndsTheLinesText", std::string("pfad /n/\0xyz\n", 13), "/n/"},
        ValueCase{"Exactly78WithLineFeedTakenWhole", "pfad " + std::string(72, 'p') + "\n",
                  std::string(72, 'p')},
        ValueCase{"Exactly78BeforeLineFeedRestSkipped", "pfad " + std::string(73, 'q') + "\n",
                  std::string(73, 'q')},
        ValueCase{"LaterLineOverwrites", "pfad /first/\npfad /second/\n", "/second/"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ReadConfiguration, PieceBeyond78CharactersIsReadAsItsOwnLine) {
  // The 79th character starts a new line, which here is a keyword line.
  std::string line = "pfad " + std::string(73, 'x') + "zeitraum 12\n";
  Outcome o = read_config_bytes(line + "maximal 1\noutbound o\ninbound i\nbbs b\n");
  EXPECT_TRUE(o.ok) << o.console;
  EXPECT_EQ(o.settings.mailer_directory, std::string(73, 'x'));
  EXPECT_EQ(o.settings.period, 12);
}

TEST(ReadConfiguration, TextLimits) {
  std::string long_value(60, 'n');
  Outcome o = read_config_bytes("bbs " + std::string(40, 'B') + "\nignore " + long_value +
                                "\npfad " + long_value + "\n");
  EXPECT_EQ(o.settings.bbs_name, std::string(30, 'B'));
  EXPECT_NE(o.console.find("      BBS-Name:\t" + std::string(30, 'B') + "\r\n"), std::string::npos);
  ASSERT_EQ(o.settings.ignore_list.size(), 1u);
  EXPECT_EQ(o.settings.ignore_list[0], std::string(20, 'n'));
  EXPECT_EQ(o.settings.mailer_directory, long_value);  // under its limit of 128
}

struct NumberCase {
  const char* name;
  std::string value;
  int stored;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

class NumberValue : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberValue, IsReadAndEchoedAsStored) {
  const NumberCase& c = GetParam();
  Outcome o = read_config_bytes("zeitraum" + c.value + "\nmaximal" + c.value + "\n");
  EXPECT_EQ(o.settings.period, c.stored);
  EXPECT_EQ(o.settings.maximum, c.stored);
  std::string n = std::to_string(c.stored);
  EXPECT_NE(o.console.find("      Zeitraum:\t" + n + " Tage zur\x81" "ck\r\n"), std::string::npos);
  EXPECT_NE(o.console.find("      Maximal:\t" + n + " Caller\r\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, NumberValue,
                         ::testing::Values(NumberCase{"Plain", " 7", 7},
                                           NumberCase{"Negative", " -5", -5},
                                           NumberCase{"Plus", " +9", 9},
                                           NumberCase{"NoDigits", " abc", 0},
                                           NumberCase{"Empty", "", 0},
                                           NumberCase{"BlanksAndTabsSkipped", "  \t 12", 12},
                                           NumberCase{"DigitsUpToOther", " 30Tage", 30},
                                           NumberCase{"SignAlone", " -", 0},
                                           NumberCase{"Max", " 32767", 32767},
                                           NumberCase{"SaturatesHigh", " 70000", 32767},
                                           NumberCase{"SaturatesLow", " -99999", -32768},
                                           NumberCase{"Min", " -32768", -32768}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ReadConfiguration, SkippedLines) {
  Outcome o = read_config_bytes(
      "; comment\n"
      " pfad /not/this/\n"
      "\n"
      "\tmaximal 3\n");
  EXPECT_FALSE(o.ok);
  // The blank-led line is skipped; the tab-led one is a keyword line.
  EXPECT_EQ(o.console, "   Konfiguration einlesen\r\nUnbekanntes Keyword: \tmaximal\r\n");
  EXPECT_EQ(o.settings.mailer_directory, "");
}

struct UnknownCase {
  const char* name;
  std::string line;
  std::string shown;
};

void PrintTo(const UnknownCase& c, std::ostream* os) { *os << c.name; }

class UnknownKeyword : public ::testing::TestWithParam<UnknownCase> {};

TEST_P(UnknownKeyword, StopsReadingAtOnce) {
  const UnknownCase& c = GetParam();
  Outcome o = read_config_bytes("bbs Vorher\n" + c.line + "\npfad /nie/\n");
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.console, "   Konfiguration einlesen\r\n      BBS-Name:\tVorher\r\nUnbekanntes Keyword: " +
                           c.shown + "\r\n");
  EXPECT_EQ(o.settings.mailer_directory, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnknownKeyword,
    ::testing::Values(UnknownCase{"Plain", "modem 1", "modem"},
                      UnknownCase{"TabJoined", "pfad\t/x/", "pfad\t/x/"},
                      UnknownCase{"OverLong", std::string(25, 'k') + " v", std::string(20, 'k')},
                      UnknownCase{"NonAsciiLettersDoNotFold", "Bbs\x8E x", "Bbs\x8E"},
                      UnknownCase{"NulAtStart", std::string("\0pfad", 5), ""}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ReadConfiguration, MissingRequiredKeywordsAreReportedInFixedOrder) {
  const std::pair<std::string, std::string> required[] = {
      {"pfad", "FD-Pfad Angabe fehlt.\r\n"},
      {"zeitraum", "Zeitraum-Angabe fehlt.\r\n"},
      {"outbound", "Keine Datei fuer die ausgehenden Anrufe angegeben\r\n"},
      {"inbound", "Keine Datei fuer die eingegangenen Anrufe angegeben\r\n"},
      {"maximal", "Kein Maximal-Wert angegeben\r\n"},
      {"bbs", "Kein BBS-Name angegeben\r\n"},
  };
  // Leaving out every keyword from position i on reports the one at i.
  for (std::size_t i = 0; i < std::size(required); ++i) {
    std::string file;
    for (std::size_t j = 0; j < i; ++j) file += required[j].first + " \n";
    Outcome o = read_config_bytes(file);
    EXPECT_FALSE(o.ok);
    std::string tail = "      Ignoriert werden 0 Adressen.\r\n" + required[i].second;
    ASSERT_GE(o.console.size(), tail.size());
    EXPECT_EQ(o.console.substr(o.console.size() - tail.size()), tail) << required[i].first;
  }
}

TEST(ReadConfiguration, EmptyFile) {
  Outcome o = read_config_bytes("");
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.console,
            "   Konfiguration einlesen\r\n      Ignoriert werden 0 Adressen.\r\n"
            "FD-Pfad Angabe fehlt.\r\n");
}

TEST(ReadConfiguration, KeywordWithoutValueCountsAsPresent) {
  Outcome o = read_config_bytes("pfad\nzeitraum\nmaximal\noutbound\ninbound\nbbs\n");
  EXPECT_TRUE(o.ok) << o.console;
  EXPECT_EQ(o.settings.maximum, 0);
  EXPECT_NE(o.console.find("      Maximal:\t0 Caller\r\n"), std::string::npos);
}

TEST(ReadConfiguration, EveryIgnoreLineIsKeptBeyondFifty) {
  std::string file = kComplete;
  for (int i = 0; i < 60; ++i) file += "ignore 2:240/" + std::to_string(i) + "\n";
  file += "ignore 2:240/0\n";       // repeated entries count too
  file += "ignore 2:240/5 \n";      // stored with its blank
  Outcome o = read_config_bytes(file);
  EXPECT_TRUE(o.ok);
  ASSERT_EQ(o.settings.ignore_list.size(), 62u);
  EXPECT_EQ(o.settings.ignore_list[50], "2:240/50");
  EXPECT_EQ(o.settings.ignore_list[59], "2:240/59");
  EXPECT_EQ(o.settings.ignore_list[61], "2:240/5 ");
  EXPECT_NE(o.console.find("      Ignoriert werden 62 Adressen.\r\n"), std::string::npos);
  EXPECT_EQ(o.console.find("2:240/"), std::string::npos) << "ignore lines are not echoed";
}

TEST(ReadConfiguration, RepeatedKeywordIsEchoedAgain) {
  Outcome o = read_config_bytes(kComplete + "bbs Zweite Box\n");
  EXPECT_EQ(o.settings.bbs_name, "Zweite Box");
  EXPECT_NE(o.console.find("      BBS-Name:\tDie Box\r\n      BBS-Name:\tZweite Box\r\n"),
            std::string::npos);
}

TEST(ReadConfiguration, FileThatCannotBeOpened) {
  TempDir dir;
  const std::string cases[] = {dir / "fehlt.cfg", dir.path(), dir / "sub"};
  ::mkdir((dir / "sub").c_str(), 0755);
  for (const std::string& path : cases) {
    Settings settings;
    CapturedConsole console;
    EXPECT_FALSE(read_configuration(path, settings, console));
    EXPECT_EQ(console.text,
              "\r\n!!! Fehler beim \x99" "ffnen der Konfigurationsdatei:\r\n    " + path + "\r\n\r\n");
  }
}

TEST(ReadConfiguration, ReadErrorIsAFailureNotAShortFile) {
  // Opening works, but reading the process's own unmapped first page fails.
  const std::string path = "/proc/self/mem";
  if (!testing::exists(path)) GTEST_SKIP() << "no " << path << " to fail a read";
  // Some systems refuse to open it at all, or let its first page be read.
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) GTEST_SKIP() << path << " cannot be opened here: " << std::strerror(errno);
  char byte;
  ssize_t got = ::read(fd, &byte, 1);
  ::close(fd);
  if (got >= 0) GTEST_SKIP() << "reading " << path << " does not fail here";
  Settings settings;
  CapturedConsole console;
  EXPECT_FALSE(read_configuration(path, settings, console));
  EXPECT_EQ(console.text, "   Konfiguration einlesen\r\n\r\n!!! Fehler beim \x99" "ffnen der "
                          "Konfigurationsdatei:\r\n    /proc/self/mem\r\n\r\n");
}

}  // namespace
}  // namespace brivalto
