/*
 * Runs whole configuration files through read_configuration and checks the result, the stored
 * settings and the texts on both output streams. The usual path is a string of file bytes handed
 * to read_config_bytes, which writes it to a temporary directory, reads it as a run would and
 * returns an Outcome. Parameterized suites put one line under test into an otherwise fixed file,
 * so the line numbers in expected messages depend on how many lines stand before it. Expected
 * texts are code page 437 bytes with CR LF line ends, compared exactly or searched for.
 */
#include "config/read_configuration.h"

#include <filesystem>
#include <string>

#include "captured_console.h"
#include "gtest/gtest.h"
#include "support.h"

namespace brivalto::config {
namespace {

using testing::TempDir;

// The result of one read. Progress lines and plain writes both land in `console`, in the order
// they were made, so a test can check where the echo stops and a message begins.
struct Outcome {
  bool ok;
  std::string console;
  Settings settings;
  std::string errors;  // standard error: reasons and hints
};

// The settings are filled in place inside the Outcome, so after a failed read they still hold the
// values taken before the failure, which several tests look at.
Outcome read_config_bytes(const std::string& bytes) {
  TempDir dir;
  std::string path = dir / "BRIVALTO.CFG";
  testing::write_file(path, bytes);
  Outcome o{false, "", {}, ""};
  CapturedConsole console;
  files::RunFiles run(platform::system_file_system());
  o.ok = read_configuration(path, o.settings, console, run);
  o.console = console.text;
  o.errors = console.errors;
  return o;
}

const std::string kComplete =
    "pfad C:\\FD\\\n"
    "zeitraum 7\n"
    "maximal 50\n"
    "outbound C:\\BBS\\OUT.ANS\n"
    "inbound C:\\BBS\\IN.ANS\n"
    "bbs Die Box\n";

// The literal breaks after \x81 because a hex escape takes every hex digit that follows: the c of
// "ck" would become part of it. Other texts below are split in the same way.
const std::string kCompleteEcho =
    "   Konfiguration einlesen\r\n"
    "      FD-Pfad:\tC:\\FD\\\r\n"
    "      Zeitraum:\t7 Tage zur\x81"
    "ck\r\n"
    "      Maximal:\t50 Caller\r\n"
    "      Outbound:\tC:\\BBS\\OUT.ANS\r\n"
    "      Inbound:\tC:\\BBS\\IN.ANS\r\n"
    "      BBS-Name:\tDie Box\r\n"
    "      Ignoriert werden 0 Adressen.\r\n";

// The echo is written as each line is taken, so it follows the file; the ignore count comes last
// because it is known only when reading is done.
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
  // Where a backslash separates, a DOS path needs no hint; elsewhere the
  // backslash is part of the name.
  EXPECT_EQ(o.errors,
            platform::system_file_system().syntax().foreign_separator == '\\'
                ? "   Hinweis zu Zeile 1: Der FD-Pfad endet mit \\, das auf diesem System "
                  "zum Namen geh\x94"
                  "rt und keine Verzeichnisse trennt (das tut /), gesucht wird also "
                  "C:\\FD\\outbound.his\r\n"
                : "");
}

// The carriage returns must vanish from the values: a kept one would change the echo, which is
// compared with the one for plain line feeds.
TEST(ReadConfiguration, DosLineEndsAndCtrlZReadLikeUnixText) {
  std::string dos;
  for (char c : kComplete) {
    if (c == '\n') dos += '\r';
    dos += c;
  }
  // The second bbs line stands behind the Ctrl-Z. Were it read, it would overwrite the name and
  // add one more echo line.
  Outcome with_crlf = read_config_bytes(dos +
                                        "\x1A"
                                        "bbs Nicht mehr\r\n");
  EXPECT_TRUE(with_crlf.ok);
  EXPECT_EQ(with_crlf.console, kCompleteEcho);
  EXPECT_EQ(with_crlf.settings.bbs_name, "Die Box");
}

// One value per case: the line as written and what is stored.
struct ValueCase {
  const char* name;
  // What stands in the file after the other required lines; it may hold several lines or lack the
  // final line feed.
  std::string line;
  // The mailer directory after reading, which the echo must show unchanged.
  std::string stored_path;
};

// GoogleTest finds this overload through the argument's type and prints the case's name in a
// failure, not the bytes of the struct.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class TextValue : public ::testing::TestWithParam<ValueCase> {};

// The five other required keywords are present, so the read succeeds exactly when the tested line
// supplies pfad. The echo is searched for rather than compared whole because LaterLineOverwrites
// echoes two paths.
TEST_P(TextValue, IsStoredAsReadAndCut) {
  const ValueCase& c = GetParam();
  // The line under test comes last, so that it may end the file.
  Outcome o = read_config_bytes("zeitraum 1\nmaximal 1\noutbound o\ninbound i\nbbs b\n" + c.line);
  EXPECT_TRUE(o.ok) << o.console;
  EXPECT_EQ(o.settings.mailer_directory, c.stored_path);
  EXPECT_NE(o.console.find("      FD-Pfad:\t" + c.stored_path + "\r\n"), std::string::npos);
}

// Only the first blank separates keyword and value, so three blanks leave two in the value. A
// piece holds 78 characters, line feed included: "pfad " takes 5, so 72 more and the line feed
// fill one piece. With 73 the line feed is left over as a piece of its own and is skipped like an
// empty line. The length 13 in the NUL case carries the string past its NUL, where a plain literal
// would stop. Names become part of the test names, so they must be unique and hold no blanks or
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextValue,
    ::testing::Values(ValueCase{"Capitals", "PFAD c:\\fd\\\n", "c:\\fd\\"},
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
                      ValueCase{"Exactly78WithLineFeedTakenWhole",
                                "pfad " + std::string(72, 'p') + "\n", std::string(72, 'p')},
                      ValueCase{"Exactly78BeforeLineFeedRestSkipped",
                                "pfad " + std::string(73, 'q') + "\n", std::string(73, 'q')},
                      ValueCase{"LaterLineOverwrites", "pfad /first/\npfad /second/\n",
                                "/second/"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ReadConfiguration, PieceBeyond78CharactersIsReadAsItsOwnLine) {
  // The 79th character starts a new line, which here is a keyword line.
  std::string line = "pfad " + std::string(73, 'x') + "zeitraum 12\n";
  // The added lines leave out zeitraum. It stands only from character 79 of the long line, after 5
  // + 73 characters, so success shows that the rest was read as a keyword line.
  Outcome o = read_config_bytes(line + "maximal 1\noutbound o\ninbound i\nbbs b\n");
  EXPECT_TRUE(o.ok) << o.console;
  EXPECT_EQ(o.settings.mailer_directory, std::string(73, 'x'));
  EXPECT_EQ(o.settings.period, 12);
}

// Four required keywords are missing, so this read fails in the end; the values are checked all
// the same, since they are stored before that check. The longest line has 67 characters before its
// line feed, so no value is shortened by the piece limit, only by its own: 30 for bbs and 20 for
// ignore.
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
  // Follows the keyword directly, so it begins with the separating blank; empty leaves the keyword
  // alone on its line.
  std::string value;
  int stored;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

class NumberValue : public ::testing::TestWithParam<NumberCase> {};

// Both number keywords get the same value, so a row tied to the wrong field or unit shows up. The
// other keywords are missing and the read fails, but both values have been stored and echoed by
// then, so `ok` is not checked.
TEST_P(NumberValue, IsReadAndEchoedAsStored) {
  const NumberCase& c = GetParam();
  Outcome o = read_config_bytes("zeitraum" + c.value + "\nmaximal" + c.value + "\n");
  EXPECT_EQ(o.settings.period, c.stored);
  EXPECT_EQ(o.settings.maximum, c.stored);
  std::string n = std::to_string(c.stored);
  EXPECT_NE(o.console.find("      Zeitraum:\t" + n +
                           " Tage zur\x81"
                           "ck\r\n"),
            std::string::npos);
  EXPECT_NE(o.console.find("      Maximal:\t" + n + " Caller\r\n"), std::string::npos);
}

// In "  \t 12" the first blank separates and the number reader skips the rest. 70000 passes 32768
// at its fifth digit, is held there and then lowered to 32767; -99999 is held at the same
// magnitude and gives -32768. Max and Min are the bounds themselves and come through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberValue,
    ::testing::Values(NumberCase{"Plain", " 7", 7}, NumberCase{"Negative", " -5", -5},
                      NumberCase{"Plus", " +9", 9}, NumberCase{"NoDigits", " abc", 0},
                      NumberCase{"Empty", "", 0}, NumberCase{"BlanksAndTabsSkipped", "  \t 12", 12},
                      NumberCase{"DigitsUpToOther", " 30Tage", 30},
                      NumberCase{"SignAlone", " -", 0}, NumberCase{"Max", " 32767", 32767},
                      NumberCase{"SaturatesHigh", " 70000", 32767},
                      NumberCase{"SaturatesLow", " -99999", -32768},
                      NumberCase{"Min", " -32768", -32768}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The unknown keyword ends the reading, so neither the ignore count nor a missing keyword is
// reported after it.
TEST(ReadConfiguration, SkippedLines) {
  Outcome o = read_config_bytes(
      "; comment\n"
      " pfad /not/this/\n"
      "\n"
      "\tmaximal 3\n");
  EXPECT_FALSE(o.ok);
  // The blank-led line is skipped; the tab-led one is a keyword line.
  EXPECT_EQ(o.console, "   Konfiguration einlesen\r\nUnbekanntes Keyword: \tmaximal\r\n");
  // A blank in the first column makes the line a skipped one, so its path must not have been
  // stored.
  EXPECT_EQ(o.settings.mailer_directory, "");
  // Skipped lines count: an editor shows the tab-led line as the fourth.
  EXPECT_EQ(o.errors,
            "   Grund: In Zeile 4 steht kein bekanntes Keyword (pfad, zeitraum, maximal, outbound, "
            "inbound, bbs, ignore)\r\n"
            "   Hinweis zu Zeile 4: Die Zeile beginnt mit einem Tabulator; ein Keyword muss am "
            "Zeilenanfang stehen\r\n");
}

struct UnknownCase {
  const char* name;
  // Written without its line feed, which the test adds.
  std::string line;
  // The word as the message shows it: up to the first blank or NUL, and at most 20 characters.
  std::string shown;
  std::string hint = "";  // on standard error after the reason
};

const std::string kUnknownInLine2 =
    "   Grund: In Zeile 2 steht kein bekanntes Keyword (pfad, zeitraum, maximal, outbound, "
    "inbound, bbs, ignore)\r\n";

void PrintTo(const UnknownCase& c, std::ostream* os) { *os << c.name; }

class UnknownKeyword : public ::testing::TestWithParam<UnknownCase> {};

// The bbs line before shows that earlier settings are still echoed. The pfad line after it would
// fill the mailer directory if reading went on.
TEST_P(UnknownKeyword, StopsReadingAtOnce) {
  const UnknownCase& c = GetParam();
  Outcome o = read_config_bytes("bbs Vorher\n" + c.line + "\npfad /nie/\n");
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.console,
            "   Konfiguration einlesen\r\n      BBS-Name:\tVorher\r\nUnbekanntes Keyword: " +
                c.shown + "\r\n");
  EXPECT_EQ(o.settings.mailer_directory, "");
  EXPECT_EQ(o.errors, kUnknownInLine2 + c.hint);
}

// A tab does not separate, so in TabJoined the whole line is the word. "BBS\tMuehlenboxAmDeich"
// has 21 characters and loses its last in the message, while the hint still finds BBS before the
// tab. TabAfterAnUnknownWord gets no hint because modem is no keyword. In NulAtStart the line's
// text ends before its first letter: the line is not skipped as an empty one, and its empty word
// matches no keyword.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnknownKeyword,
    ::testing::Values(UnknownCase{"Plain", "modem 1", "modem"},
                      UnknownCase{"TabJoined", "pfad\t/x/", "pfad\t/x/",
                                  "   Hinweis zu Zeile 2: Nach dem Keyword pfad steht ein "
                                  "Tabulator; Keyword und Wert trennt nur ein Leerzeichen\r\n"},
                      UnknownCase{"TabJoinedLongerThanAKeyword", "BBS\tMuehlenboxAmDeich x",
                                  "BBS\tMuehlenboxAmDeic",
                                  "   Hinweis zu Zeile 2: Nach dem Keyword BBS steht ein "
                                  "Tabulator; Keyword und Wert trennt nur ein Leerzeichen\r\n"},
                      UnknownCase{"TabAfterAnUnknownWord", "modem\t1", "modem\t1"},
                      UnknownCase{"OverLong", std::string(25, 'k') + " v", std::string(20, 'k')},
                      UnknownCase{"NonAsciiLettersDoNotFold", "Bbs\x8E x", "Bbs\x8E"},
                      UnknownCase{"NulAtStart", std::string("\0pfad", 5), ""}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A UTF-8 editor's byte-order mark joins the first keyword; it is named,
// and only where it stands at the start of the file.
TEST(ReadConfiguration, ByteOrderMark) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::string in_line_1 =
      "   Grund: In Zeile 1 steht kein bekanntes Keyword (pfad, zeitraum, maximal, outbound, "
      "inbound, bbs, ignore)\r\n";
  const std::string hint =
      "   Hinweis zu Zeile 1: Die Datei beginnt mit der UTF-8-Kennung EF BB BF (Byte Order "
      "Mark), die vor dem ersten Keyword gelesen wird; ohne sie speichern, als ASCII oder "
      "Codepage 437\r\n";
  struct Case {
    std::string bytes;
    std::string shown;  // the unknown keyword on standard output
    std::string errors;
  };
  // With the mark in front, a comment or an empty line is no longer skipped, since its first byte
  // is neither a semicolon nor a line feed; the mark thus becomes an unknown keyword even there.
  const Case cases[] = {
      {bom + kComplete, bom + "pfad", in_line_1 + hint},
      {bom + "; Kommentar\n" + kComplete, bom + ";", in_line_1 + hint},
      {bom + "\n" + kComplete, bom, in_line_1 + hint},
      {"bbs x\n" + bom + "pfad /x/\n", bom + "pfad", kUnknownInLine2},  // not at the start
      {"\xEF\xBBpfad /x/\n", "\xEF\xBBpfad", in_line_1},                // not the whole mark
  };
  for (const Case& c : cases) {
    Outcome o = read_config_bytes(c.bytes);
    EXPECT_FALSE(o.ok);
    EXPECT_TRUE(o.console.ends_with("Unbekanntes Keyword: " + c.shown + "\r\n")) << o.console;
    EXPECT_EQ(o.errors, c.errors) << c.shown;
  }
}

TEST(ReadConfiguration, MissingRequiredKeywordsAreReportedInFixedOrder) {
  // The entries must stand in the order of kRequiredOrder: the loops below use the position both
  // to build the file and to expect the first message.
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
    // Each line is a keyword with an empty value, which still counts as present.
    for (std::size_t j = 0; j < i; ++j) file += required[j].first + " \n";
    Outcome o = read_config_bytes(file);
    EXPECT_FALSE(o.ok);
    // Beginning the tail with the ignore count shows that exactly one message follows it on
    // standard output, however many keywords are missing.
    std::string tail = "      Ignoriert werden 0 Adressen.\r\n" + required[i].second;
    // Without this the subtraction below could wrap round on a short output, and substr would
    // throw instead of the test failing cleanly.
    ASSERT_GE(o.console.size(), tail.size());
    EXPECT_EQ(o.console.substr(o.console.size() - tail.size()), tail) << required[i].first;
    // Standard error names every one missing, not only the first (after the
    // hints for the empty numbers of the lines present).
    std::string all;
    for (std::size_t j = i; j < std::size(required); ++j)
      all += (j > i ? ", " : "") + required[j].first;
    // With i at 5 only bbs is left and the singular text is used; with i at 4 the plural one names
    // "maximal, bbs".
    EXPECT_TRUE(o.errors.ends_with(std::string(i + 1 == std::size(required)
                                                   ? "   Grund: Es fehlt das Keyword "
                                                   : "   Grund: Es fehlen die Keywords ") +
                                   all + "\r\n"))
        << o.errors;
  }
}

TEST(ReadConfiguration, AllMissingKeywordsAreNamedWhereverTheyStand) {
  Outcome o = read_config_bytes("zeitraum 1\ninbound i\nbbs b\n");
  EXPECT_FALSE(o.ok);
  // The message has 21 characters and a CR LF, which makes the 23 taken from the end.
  EXPECT_EQ(o.console.substr(o.console.size() - 23), "FD-Pfad Angabe fehlt.\r\n");
  EXPECT_EQ(o.console.find("Keine Datei"), std::string::npos) << "standard output names one";
  // The names come in the order of the check: outbound before maximal, although the list of known
  // keywords has them the other way round.
  EXPECT_EQ(o.errors, "   Grund: Es fehlen die Keywords pfad, outbound, maximal\r\n");
}

// No line is read and nothing is reserved for the ignore list, yet this is no read error: the file
// goes on to the count and to the check for missing keywords.
TEST(ReadConfiguration, EmptyFile) {
  Outcome o = read_config_bytes("");
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.console,
            "   Konfiguration einlesen\r\n      Ignoriert werden 0 Adressen.\r\n"
            "FD-Pfad Angabe fehlt.\r\n");
}

// Presence is noted when the keyword is recognised, whatever its value. The two empty numbers do
// give hints on standard error, so that stream is not compared here.
TEST(ReadConfiguration, KeywordWithoutValueCountsAsPresent) {
  Outcome o = read_config_bytes("pfad\nzeitraum\nmaximal\noutbound\ninbound\nbbs\n");
  EXPECT_TRUE(o.ok) << o.console;
  EXPECT_EQ(o.settings.maximum, 0);
  EXPECT_NE(o.console.find("      Maximal:\t0 Caller\r\n"), std::string::npos);
}

TEST(ReadConfiguration, EveryIgnoreLineIsKeptBeyondFifty) {
  std::string file = kComplete;
  for (int i = 0; i < 60; ++i) file += "ignore 2:240/" + std::to_string(i) + "\n";
  file += "ignore 2:240/0\n";   // repeated entries count too
  file += "ignore 2:240/5 \n";  // stored with its blank
  Outcome o = read_config_bytes(file);
  EXPECT_TRUE(o.ok);
  // 60 entries from the loop and the two added ones. Index 59 is the loop's last, 60 the repeated
  // address and 61 the one ending in a blank.
  ASSERT_EQ(o.settings.ignore_list.size(), 62u);
  EXPECT_EQ(o.settings.ignore_list[50], "2:240/50");
  EXPECT_EQ(o.settings.ignore_list[59], "2:240/59");
  EXPECT_EQ(o.settings.ignore_list[61], "2:240/5 ");
  EXPECT_NE(o.console.find("      Ignoriert werden 62 Adressen.\r\n"), std::string::npos);
  // The hint about the blank-ended entry does quote it, but on standard error, which this check
  // leaves out.
  EXPECT_EQ(o.console.find("2:240/"), std::string::npos) << "ignore lines are not echoed";
}

// A repeat is no error: the later value replaces the earlier one, and both echo lines stay in file
// order.
TEST(ReadConfiguration, RepeatedKeywordIsEchoedAgain) {
  Outcome o = read_config_bytes(kComplete + "bbs Zweite Box\n");
  EXPECT_EQ(o.settings.bbs_name, "Zweite Box");
  EXPECT_NE(o.console.find("      BBS-Name:\tDie Box\r\n      BBS-Name:\tZweite Box\r\n"),
            std::string::npos);
}

TEST(ReadConfiguration, FileThatCannotBeOpened) {
  TempDir dir;
  // The first path does not exist; the other two are directories, the last one created just below.
  // read_config_bytes is no help here, since it writes the file before reading it.
  const std::string cases[] = {dir / "fehlt.cfg", dir.path(), dir / "sub"};
  std::filesystem::create_directory(dir / "sub");
  for (const std::string& path : cases) {
    Settings settings;
    CapturedConsole console;
    files::RunFiles run(platform::system_file_system());
    EXPECT_FALSE(read_configuration(path, settings, console, run));
    // The line about reading the configuration is missing because it is written only after the
    // file has been opened.
    EXPECT_EQ(console.text,
              "\r\n!!! Fehler beim \x99"
              "ffnen der Konfigurationsdatei:\r\n    " +
                  path + "\r\n\r\n");
    EXPECT_EQ(console.errors, path == cases[0]
                                  ? "   Grund: Datei nicht gefunden\r\n"
                                  : "   Grund: Das ist ein Verzeichnis, keine Datei\r\n")
        << path;
  }
}

TEST(ReadConfiguration, UnknownKeywordInTheRestOfALongLineIsPlacedByItsColumn) {
  struct Case {
    const char* what;
    std::string file;
    std::string place;
  };
  // "pfad /", 71 letters and "/" make 78 characters, so modem starts at 79. In the other case the
  // semicolon and 155 blanks fill two pieces, 156 characters, and modem starts at 157. The
  // long-line hint comes only with the second piece, so a third adds no further one.
  const Case cases[] = {
      {"second piece", "; x\r\npfad /" + std::string(71, 'x') + "/modem 1\r\n",
       "Zeile 2 ab Zeichen 79"},
      // A blank-led second piece is skipped; the third stops the reading.
      {"third piece", ";" + std::string(155, ' ') + "modem 1\n", "Zeile 1 ab Zeichen 157"},
  };
  for (const Case& c : cases) {
    Outcome o = read_config_bytes(c.file);
    EXPECT_FALSE(o.ok) << c.what;
    EXPECT_TRUE(o.console.ends_with("Unbekanntes Keyword: modem\r\n")) << c.what;
    // The hint names the line alone, so the column is cut from the place: "Zeile 2 ab Zeichen 79"
    // becomes "Zeile 2".
    const std::string line = std::string(c.place).substr(0, std::string(c.place).find(" ab"));
    // The hint stands before the reason because it is given when the second piece arrives, before
    // that piece's keyword is looked up.
    EXPECT_EQ(o.errors, "   Hinweis zu " + line +
                            ": Die Zeile ist l\x84"
                            "nger als 78 Zeichen; ab "
                            "Zeichen 79 wird sie als eigene Zeile gelesen\r\n"
                            "   Grund: In " +
                            c.place +
                            " steht kein bekanntes Keyword (pfad, zeitraum, "
                            "maximal, outbound, inbound, bbs, ignore)\r\n")
        << c.what;
  }
}

// The line after a long one starts at its first character again; a line of
// exactly a piece with its line feed is no long one, and the next line is a
// line of its own.
TEST(ReadConfiguration, TheLineAfterALongOneIsPlacedFromItsStart) {
  const std::string unknown_in_line_2 =
      "   Grund: In Zeile 2 steht kein bekanntes Keyword (pfad, zeitraum, maximal, outbound, "
      "inbound, bbs, ignore)\r\n";
  struct Case {
    const char* what;
    std::string file;
    std::string errors;
  };
  const Case cases[] = {
      {"after a long line", "pfad /" + std::string(71, 'x') + "/zeitraum 1\nmodem 1\n",
       "   Hinweis zu Zeile 1: Die Zeile ist l\x84"
       "nger als 78 Zeichen; ab Zeichen 79 wird sie als eigene Zeile gelesen\r\n" +
           unknown_in_line_2},
      {"after a line of 78 with its line feed", "pfad /" + std::string(70, 'p') + "/\nmodem 1\n",
       unknown_in_line_2},
  };
  for (const Case& c : cases) {
    Outcome o = read_config_bytes(c.file);
    EXPECT_FALSE(o.ok) << c.what;
    EXPECT_TRUE(o.console.ends_with("Unbekanntes Keyword: modem\r\n")) << c.what;
    EXPECT_EQ(o.errors, c.errors) << c.what;
  }
}

// Hints: a line that is read as written although it was almost certainly
// meant otherwise. Each case adds its line to a complete file; standard
// output must be exactly what it is without any hint, and standard error
// hold the hint alone.
const std::string kHintBase = "pfad /fd/\nzeitraum 1\nmaximal 1\noutbound o\ninbound i\nbbs b\n";
// Stops before the ignore count, because the echo of the seventh line comes between the two. The
// base lines give no hint themselves; the path, for one, ends in a separator.
const std::string kHintBaseEcho =
    "   Konfiguration einlesen\r\n"
    "      FD-Pfad:\t/fd/\r\n"
    "      Zeitraum:\t1 Tage zur\x81"
    "ck\r\n"
    "      Maximal:\t1 Caller\r\n"
    "      Outbound:\to\r\n"
    "      Inbound:\ti\r\n"
    "      BBS-Name:\tb\r\n";
// Kept apart from the base echo: the ignore cases count one entry, and a read stopped by an
// unknown keyword never gets as far as the count.
const std::string kNoIgnores = "      Ignoriert werden 0 Adressen.\r\n";

struct HintCase {
  const char* name;
  std::string line;  // the seventh line
  std::string echo;  // standard output after the base lines' echo
  std::string hint;  // standard error, after "   Hinweis zu Zeile 7: "
  // False where a tab makes the keyword unknown; the reason then stands before the hint on
  // standard error.
  bool ok = true;
};

void PrintTo(const HintCase& c, std::ostream* os) { *os << c.name; }

class Hint : public ::testing::TestWithParam<HintCase> {};

// Both streams are compared whole, so a second hint or a changed echo fails the case too.
TEST_P(Hint, GoesToStandardErrorAndChangesNothingElse) {
  const HintCase& c = GetParam();
  Outcome o = read_config_bytes(kHintBase + c.line);
  EXPECT_EQ(o.ok, c.ok);
  EXPECT_EQ(o.console, kHintBaseEcho + c.echo);
  const std::string unknown_reason =
      "   Grund: In Zeile 7 steht kein bekanntes Keyword (pfad, zeitraum, maximal, outbound, "
      "inbound, bbs, ignore)\r\n";
  EXPECT_EQ(o.errors, (c.ok ? "" : unknown_reason) + "   Hinweis zu Zeile 7: " + c.hint + "\r\n");
}

// How a screen name ending in blanks is taken differs between systems.
const HintCase kScreenNameHints[] = {
#ifdef _WIN32  // Windows drops blanks and dots at the end of a name
    HintCase{"ScreenWithTrailingBlank", "outbound trail.ans \n",
             "      Outbound:\ttrail.ans \r\n" + kNoIgnores,
             "Das Betriebssystem l\x84"
             "sst Leerzeichen und Punkte am Ende des Namens weg, "
             "geschrieben wird also \"trail.ans\""},
    HintCase{"ScreenWithTrailingDotsAndBlanks", "outbound sub\\trail.ans. .\n",
             "      Outbound:\tsub\\trail.ans. .\r\n" + kNoIgnores,
             "Das Betriebssystem l\x84"
             "sst Leerzeichen und Punkte am Ende des Namens weg, "
             "geschrieben wird also \"sub\\trail.ans\""},
#else
    HintCase{"ScreenWithTrailingBlank", "outbound trail.ans \n",
             "      Outbound:\ttrail.ans \r\n" + kNoIgnores,
             "Der Pfad endet mit Leerzeichen oder Tabulatoren, die zum Namen geh\x94"
             "ren: "
             "\"trail.ans \""},
#endif
};

// Taking the cases from an array keeps the #ifdef out of the macro's arguments, where a
// preprocessing directive is undefined behaviour.
INSTANTIATE_TEST_SUITE_P(ScreenNames, Hint, ::testing::ValuesIn(kScreenNameHints),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The path and the file name are joined as they are, so "/home/fido/fd" gives
// "/home/fido/fdoutbound.his". The long line has 78 characters before "zeitraum 12", which then
// replaces the base's 1. BbsNameCut has 28 + 4 characters and keeps 30, so "En" remains of "Ende".
// The ignore line shows that a semicolon starts a comment only in the first column: "2:240/999 ;
// alter Node" is a value of 22 characters, of which 20 are kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, Hint,
    ::testing::Values(
        HintCase{"ScreenWithTrailingTab", "inbound in.ans\t\r\n",
                 "      Inbound:\tin.ans\t\r\n" + kNoIgnores,
                 "Der Pfad endet mit Leerzeichen oder Tabulatoren, die zum Namen geh\x94"
                 "ren: "
                 "\"in.ans\t\""},
        // One hint: the separator is missing only because of the blank.
        HintCase{"MailerDirectoryWithTrailingBlank", "pfad /fd/ \n",
                 "      FD-Pfad:\t/fd/ \r\n" + kNoIgnores,
                 "Der Pfad endet mit Leerzeichen oder Tabulatoren, die zum Namen geh\x94"
                 "ren: "
                 "\"/fd/ \""},
        HintCase{"MailerDirectoryWithoutSeparator", "pfad /home/fido/fd\n",
                 "      FD-Pfad:\t/home/fido/fd\r\n" + kNoIgnores,
                 "Der FD-Pfad endet nicht mit / oder \\, gesucht wird also "
                 "/home/fido/fdoutbound.his"},
        HintCase{"DosMailerDirectoryWithoutSeparator", "pfad C:\\FD\n",
                 "      FD-Pfad:\tC:\\FD\r\n" + kNoIgnores,
                 "Der FD-Pfad endet nicht mit / oder \\, gesucht wird also C:\\FDoutbound.his"},
        HintCase{"TabAfterKeyword", "outbound\tout.ans\n",
                 "Unbekanntes Keyword: outbound\tout.ans\r\n",
                 "Nach dem Keyword outbound steht ein Tabulator; Keyword und Wert trennt nur ein "
                 "Leerzeichen",
                 /*ok=*/false},
        HintCase{"LeadingTab", "\tbbs Box\n", "Unbekanntes Keyword: \tbbs\r\n",
                 "Die Zeile beginnt mit einem Tabulator; ein Keyword muss am Zeilenanfang stehen",
                 /*ok=*/false},
        HintCase{"LineLongerThan78", "pfad /" + std::string(71, 'x') + "/zeitraum 12\n",
                 "      FD-Pfad:\t/" + std::string(71, 'x') +
                     "/\r\n"
                     "      Zeitraum:\t12 Tage zur\x81"
                     "ck\r\n" +
                     kNoIgnores,
                 "Die Zeile ist l\x84"
                 "nger als 78 Zeichen; ab Zeichen 79 wird sie als eigene "
                 "Zeile gelesen"},
        HintCase{"BbsNameInUtf8",
                 "bbs M\xC3\xBC"
                 "hlenbox S\xC3\xBC"
                 "d\n",
                 "      BBS-Name:\tM\xC3\xBC"
                 "hlenbox S\xC3\xBC"
                 "d\r\n" +
                     kNoIgnores,
                 "Der BBS-Name sieht nach UTF-8 aus, die Datei wird aber als Codepage 437 gelesen; "
                 "Anrufer sehen \"M\xC3\xBC"
                 "hlenbox S\xC3\xBC"
                 "d\""},
        HintCase{"BbsNameInUtf8WithThreeByteSequence", "bbs Box \xE2\x82\xAC\n",
                 "      BBS-Name:\tBox \xE2\x82\xAC\r\n" + kNoIgnores,
                 "Der BBS-Name sieht nach UTF-8 aus, die Datei wird aber als Codepage 437 gelesen; "
                 "Anrufer sehen \"Box \xE2\x82\xAC\""},
        HintCase{"BbsNameCut", "bbs " + std::string(28, 'B') + "Ende\n",
                 "      BBS-Name:\t" + std::string(28, 'B') + "En\r\n" + kNoIgnores,
                 "Der BBS-Name hat 32 Zeichen, gezeigt werden nur die ersten 30: \"" +
                     std::string(28, 'B') + "En\""},
        HintCase{"NumberWithoutDigits", "zeitraum dreissig\n",
                 "      Zeitraum:\t0 Tage zur\x81"
                 "ck\r\n" +
                     kNoIgnores,
                 "Der Wert \"dreissig\" enth\x84"
                 "lt keine Ziffern, gelesen wird 0"},
        HintCase{"NumberMissing", "maximal\n", "      Maximal:\t0 Caller\r\n" + kNoIgnores,
                 "Der Wert \"\" enth\x84"
                 "lt keine Ziffern, gelesen wird 0"},
        HintCase{"NumberSignOnly", "maximal -\n", "      Maximal:\t0 Caller\r\n" + kNoIgnores,
                 "Der Wert \"-\" enth\x84"
                 "lt keine Ziffern, gelesen wird 0"},
        HintCase{"NumberTooLarge", "maximal 70000\n",
                 "      Maximal:\t32767 Caller\r\n" + kNoIgnores,
                 "Die Zahl liegt au\xe1"
                 "erhalb von -32768 bis 32767, gelesen wird 32767"},
        HintCase{"NumberTooSmall", "zeitraum -32769\n",
                 "      Zeitraum:\t-32768 Tage zur\x81"
                 "ck\r\n" +
                     kNoIgnores,
                 "Die Zahl liegt au\xe1"
                 "erhalb von -32768 bis 32767, gelesen wird -32768"},
        HintCase{"IgnoreWithTrailingBlank", "ignore 2:240/5 \n",
                 "      Ignoriert werden 1 Adressen.\r\n",
                 "Der Eintrag endet mit Leerzeichen oder Tabulatoren und passt so auf keine "
                 "Adresse: \"2:240/5 \""},
        HintCase{"IgnoreCut", "ignore 2:240/999 ; alter Node\n",
                 "      Ignoriert werden 1 Adressen.\r\n",
                 "Der Eintrag hat mehr als 20 Zeichen, verglichen werden nur die ersten: "
                 "\"2:240/999 ; alter No\""}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The four added lines are 7 to 10, and each would be taken differently if its hint were acted on:
// the blank dropped from the name, say, or the base's period of 1 kept.
TEST(ReadConfiguration, HintsKeepTheSettingsAsRead) {
  Outcome o = read_config_bytes(kHintBase +
                                "outbound trail.ans \nzeitraum dreissig\nignore 2:240/5 \n"
                                "bbs " +
                                std::string(40, 'B') + "\n");
  EXPECT_TRUE(o.ok);
  EXPECT_EQ(o.settings.outbound_screen, "trail.ans ");
  EXPECT_EQ(o.settings.period, 0);
  EXPECT_EQ(o.settings.ignore_list.strings(), std::vector<std::string>{"2:240/5 "});
  EXPECT_EQ(o.settings.bbs_name, std::string(30, 'B'));
  // One hint per line, in file order.
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = o.errors.find("\r\n", at)) != std::string::npos;
       at = end + 2)
    lines.push_back(o.errors.substr(at, 23));
  EXPECT_EQ(lines,
            (std::vector<std::string>{"   Hinweis zu Zeile 7: ", "   Hinweis zu Zeile 8: ",
                                      "   Hinweis zu Zeile 9: ", "   Hinweis zu Zeile 10:"}));
}

TEST(ReadConfiguration, NoHintForWhatIsMeantAsWritten) {
  // Values that lie just inside a limit or only resemble a mistake: 30 characters for bbs, 20 for
  // ignore, both ends of the 16-bit range, and digits followed by letters. Among the box
  // characters C4 B4 would be valid UTF-8 alone, but the C3 before them lacks a continuation byte,
  // so the name as a whole is not. The path with 71 letters fills 78 characters and leaves only
  // its line feed, which loses nothing and so brings no long-line hint.
  const std::string lines[] = {
      "pfad /fd/\n",
#ifdef _WIN32
      "pfad C:\\FD\\\n",
#endif
      "pfad\n",  // the current directory
      "bbs M\x81"
      "hlenbox S\x81"
      "d\n",                         // code page 437 umlauts
      "bbs \xC3\xC4\xC4\xB4 Box\n",  // box characters, not UTF-8
      "bbs Caf\xC3\n",               // a lead byte without its continuation
      "bbs \xC0\xAF\n",              // an overlong form is not UTF-8
      "bbs \xED\xA0\x80\n",          // nor is a surrogate
      "bbs " + std::string(30, 'B') + "\n",
      "zeitraum 30Tage\n",
      "maximal -32768\n",
      "maximal +32767\n",
      "ignore 2:240/5\n",
      "ignore " + std::string(20, '9') + "\n",
      "pfad /" + std::string(70, 'p') + "/\n",  // 78 with the line feed
      "pfad /" + std::string(71, 'p') + "/\n",  // 78 before it: only the line feed is left
      "; " + std::string(70, 'c') + "\n",
  };
  for (const std::string& line : lines) {
    Outcome o = read_config_bytes(kHintBase + line);
    EXPECT_TRUE(o.ok) << line;
    EXPECT_EQ(o.errors, "") << line;
  }
}

}  // namespace
}  // namespace brivalto::config
