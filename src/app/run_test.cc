/*
 * Calls run() with the system's file system and compares exit status, standard output, standard
 * error and the number of screen clears. All tests but the last go through run_with, which makes a
 * fresh console for each call, so nothing carries over from one run to the next. The last test
 * brings a console of its own, because it needs the single writes and not their sum. Expected
 * texts are code page 437 bytes, so umlauts appear as hex escapes.
 */
#include "app/run.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "captured_console.h"
#include "gtest/gtest.h"
#include "support.h"

namespace brivalto::app {
namespace {

// One fixed date for all runs, so that no outcome hangs on the day the tests are run.
const Date kToday{2026, 12, 20};

// Standard output and standard error are kept apart, because the tests expect reasons and hints on
// the latter and the messages they explain on the former.
struct Outcome {
  int status;
  std::string console;
  int clears;
  std::string errors;
};

// Relative names in the arguments are looked up in the working directory, since the files are the
// real ones.
Outcome run_with(const std::vector<std::string>& arguments) {
  CapturedConsole console;
  int status = run(arguments, kToday, console, platform::system_file_system());
  return {status, console.text, console.clears, console.errors};
}

// Both help and version start with this text. \x8e is a capital A umlaut and \x84 a small one.
const std::string kBanner =
    "\r\n\r\nBrivalto v1.11.970905\r\n"
    "(C) 2026 the Brivalto developers. Freie Software unter der MIT-Lizenz:\r\n"
    "Nutzen, \x8e"
    "ndern und Weitergeben erlaubt, ohne jede Gew\x84"
    "hrleistung.\r\n";

TEST(Run, HelpScreen) {
  const std::string expected =
      kBanner +
      "\r\n\r\n\r\n"
      "Syntax:\r\n"
      "        BRIVALTO   [-c <Datei>]   [-h]   [-?]   [-v]\r\n"
      "\r\n"
      "           <Datei>    Pfad UND Dateiname eines Brivalto-Konfigurationsfiles\r\n"
      "                      Ohne Angabe von -c wird standartm\x84\xe1"
      "ig BRIVALTO.CFG\r\n"
      "                      verwendet.\r\n"
      "\r\n"
      "            -h  -?    Diese Hilfe anzeigen\r\n"
      "            -v        Versionsinformationen und Autorkontakt\r\n"
      "\r\n\r\n";
  for (const char* option : {"-h", "-?", "/h", "-help"}) {
    // The second argument shows that nothing after the option matters for help.
    Outcome o = run_with({option, "ignored"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.clears, 1);
    EXPECT_EQ(o.console, expected) << option;
  }
}

TEST(Run, VersionScreen) {
  Outcome o = run_with({"-v"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.clears, 1);
  ASSERT_EQ(o.console.substr(0, kBanner.size()), kBanner);
  std::vector<std::string> lines;
  std::string rest = o.console.substr(kBanner.size());
  // Each pass takes the text up to the next line end and erases both from rest. What remains is
  // text without a line end: "a\r\nb" would give the line "a" and leave "b".
  for (std::size_t at; (at = rest.find("\r\n")) != std::string::npos; rest.erase(0, at + 2))
    lines.push_back(rest.substr(0, at));
  EXPECT_EQ(rest, "");
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "          Autor: Quorvelandimarsk");
  // Compares only the label, 17 blanks and seven characters; what follows it is left open.
  EXPECT_EQ(lines[2].substr(0, 24), "                 Fido:  ");
  EXPECT_EQ(lines[3], "                 Email: quorvelandimarsk@example.org");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[6], "          Die neueste Version gibt es in der");
  EXPECT_EQ(lines[7], "");
  EXPECT_EQ(lines[8].substr(0, 10), "          ");
  EXPECT_NE(lines[8].find("    9:999/999"), std::string::npos);
  // Telephone number in a field of 28, so its line lines up with the next.
  EXPECT_EQ(lines[9].substr(0, 10), "          ");
  // Ten blanks and the field of 28 put this text at offset 38. The whole remainder is compared, so
  // nothing may come after it.
  EXPECT_EQ(lines[9].substr(38), "X.75 und V.34");
  EXPECT_NE(lines[9].find("555"), std::string::npos);
  EXPECT_EQ(lines[10], "          per Filerequest (XA)        Magic: BRIVALTO");
  for (std::size_t i = 11; i < 15; ++i) EXPECT_EQ(lines[i], "");
}

TEST(Run, CommandLineErrors) {
  // Starts with the line end that closes the line naming the parameter.
  const std::string unknown_tail = "\r\nBRIVALTO -?   zeigt eine Kurzhilfe an\r\n";
  const std::string dash_c = "-c ohne Angabe eines Konfigurationsfiles verwendet!\r\n";
  const std::string unknown_reason =
      "   Grund: Erlaubt sind -c <Datei>, -h, -? und -v in Kleinbuchstaben; es z\x84"
      "hlt das "
      "zweite Zeichen des ersten Arguments; eine Vorschau zeigt brivalto-vorschau [-c "
      "<Datei>]\r\n";
  // Expected for arguments that begin with two hyphens; other unknown ones get the reason above.
  const std::string long_reason =
      "   Grund: Lange Optionen gibt es nicht; -h oder -? zeigt die Hilfe, -v die Version, eine "
      "Vorschau brivalto-vorschau [-c <Datei>]\r\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string console;
    std::string errors;
  };
  // The number in a reason counts files, not arguments: -c a.cfg b.cfg is three arguments and
  // reports 2. The error texts hold only while the working directory has no file named like the
  // first argument, as that would add a hint.
  const Case cases[] = {
      {{"-H"}, "Unbekannter Parameter: -H" + unknown_tail, unknown_reason},
      {{"-"}, "Unbekannter Parameter: -" + unknown_tail, unknown_reason},
      {{""}, "Unbekannter Parameter: " + unknown_tail, unknown_reason},
      {{"-x", "-h"}, "Unbekannter Parameter: -x" + unknown_tail, unknown_reason},
      {{"--help"}, "Unbekannter Parameter: --help" + unknown_tail, long_reason},
      {{"--version"}, "Unbekannter Parameter: --version" + unknown_tail, long_reason},
      {{"-c"}, dash_c, "   Grund: Nach -c fehlt der Dateiname\r\n"},
      {{"-c", "a.cfg", "b.cfg"},
       dash_c,
       "   Grund: Nach -c darf genau ein Dateiname stehen, angegeben waren 2\r\n"},
      {{"-c", "a", "b", "c"},
       dash_c,
       "   Grund: Nach -c darf genau ein Dateiname stehen, angegeben waren 3\r\n"},
      // The preview is a program of its own: --vorschau is a long option
      // brivalto does not know, however it is spelled and whatever follows.
      {{"--vorschau"}, "Unbekannter Parameter: --vorschau" + unknown_tail, long_reason},
      {{"--vorschau", "-c", "x.cfg"},
       "Unbekannter Parameter: --vorschau" + unknown_tail,
       long_reason},
      {{"--Vorschau"}, "Unbekannter Parameter: --Vorschau" + unknown_tail, long_reason},
  };
  for (const Case& c : cases) {
    Outcome o = run_with(c.arguments);
    // No case has an empty list, so element 0 can be shown without a guard.
    EXPECT_EQ(o.status, 2) << c.arguments[0];
    EXPECT_EQ(o.console, c.console) << c.arguments[0];
    EXPECT_EQ(o.errors, c.errors) << c.arguments[0];
    // Errors leave the screen as it was, while help and version clear it once.
    EXPECT_EQ(o.clears, 0);
  }
}

// A configuration file named without -c is taken by its second character
// like any first argument; standard error then gives the line that reads
// it, quoted where a shell would split it. Standard output and the status
// stay those of the character.
TEST(Run, AFileNamedWithoutDashCGetsTheLineThatReadsIt) {
  testing::TempDir dir;
  // The cases use bare names, which both the run and write_file look up in the working directory.
  // Declared after dir, this object is destroyed before it.
  testing::InDirectory in(dir.path());
  // typed is the name as it must stand in the suggested command line, with quotes where the shell
  // needs them.
  struct Case {
    std::string name, typed;
    int status;
  };
  // The last entry gathers punctuation that must come back without quotes.
  std::vector<Case> cases = {
      {"good.cfg", "good.cfg", 2},  // unknown
      {"xh.cfg", "xh.cfg", 0},      // help
      {"av.cfg", "av.cfg", 0},      // version
      {"ac.cfg", "ac.cfg", 2},      // -c without a file
      {"Zaz_AZ09-+=,@%.cfg", "Zaz_AZ09-+=,@%.cfg", 2},
  };
#ifdef _WIN32
  // Double quotes are expected on Windows, and an apostrophe within them stays as it is.
  cases.push_back({"my box.cfg", "\"my box.cfg\"", 2});
  cases.push_back({"it's.cfg", "\"it's.cfg\"", 2});
#else
  cases.push_back({"my box.cfg", "'my box.cfg'", 2});
  // An apostrophe can't stand inside single quotes, so the quoted part is closed, an escaped
  // apostrophe added and a new part opened: it's.cfg becomes 'it'\''s.cfg'.
  cases.push_back({"it's.cfg", "'it'\\''s.cfg'", 2});
  // A backslash is a separator on Windows only.
  cases.push_back({"a\\b.cfg", "'a\\b.cfg'", 2});
#endif
  for (const Case& c : cases) {
    // Must run before the file is written: it gives the outcome without the file, so the hint is
    // the only difference the second run may show.
    const Outcome without = run_with({c.name});
    testing::write_file(c.name, "pfad /\r\n");
    const Outcome with = run_with({c.name});
    EXPECT_EQ(with.status, c.status) << c.name;
    EXPECT_EQ(without.status, c.status) << c.name;
    EXPECT_EQ(with.console, without.console) << c.name;
    EXPECT_EQ(with.errors, without.errors + "   Hinweis: Es gibt die Datei " + c.name +
                               ", lesen mit: brivalto -c " + c.typed + "\r\n")
        << c.name;
  }
}

// An empty name after -c is a name not given, not a file not found; the
// console text stays that of a file that cannot be opened.
TEST(Run, EmptyConfigurationName) {
  // Two arguments satisfy -c, so the empty name passes the command line and fails only when the
  // configuration is read: status 1, not 2.
  Outcome o = run_with({"-c", ""});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.console,
            "   Verwende Konfigurationsfile: \r\nStarte...\r\n\r\n!!! Fehler beim "
            "\x99"
            "ffnen der Konfigurationsdatei:\r\n    \r\n\r\n"
            "Konfigurations-Fehler - beendet");
  EXPECT_EQ(o.errors, "   Grund: Kein Dateiname angegeben\r\n");
}

TEST(Run, ConfigurationFailureEndsWithoutLineEnd) {
  testing::TempDir dir;
  std::string config = dir / "leer.cfg";
  // An empty file can be opened and read to its end, so the run fails over the missing path entry
  // and not over the file itself.
  testing::write_file(config, "");
  Outcome o = run_with({"-c", config});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.console, "   Verwende Konfigurationsfile: " + config +
                           "\r\nStarte...\r\n"
                           "   Konfiguration einlesen\r\n      Ignoriert werden 0 Adressen.\r\n"
                           "FD-Pfad Angabe fehlt.\r\nKonfigurations-Fehler - beendet");

  // A file that doesn't exist ends with the same status and closing words, but the output names
  // the file and never reaches the line about reading the configuration.
  Outcome missing = run_with({"-c", dir / "fehlt.cfg"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.console, "   Verwende Konfigurationsfile: " + (dir / "fehlt.cfg") +
                                 "\r\nStarte...\r\n\r\n!!! Fehler beim \x99"
                                 "ffnen der "
                                 "Konfigurationsdatei:\r\n    " +
                                 (dir / "fehlt.cfg") + "\r\n\r\nKonfigurations-Fehler - beendet");
}

TEST(Run, NormalRunTranscript) {
  testing::TempDir dir;
  testing::Mailbox box(dir);
  Outcome o = run_with({"-c", box.config});
  EXPECT_EQ(o.status, 0);
  // The order is part of the check: settings first, then outbound before inbound, and for each the
  // history opened and closed ahead of the screen. Literals break after an escape because it would
  // take in the hex digits that follow: \x99 and "ffne" in one literal would read as a single
  // longer number.
  const std::string expected = "   Verwende Konfigurationsfile: " + box.config +
                               "\r\n"
                               "Starte...\r\n"
                               "   Konfiguration einlesen\r\n"
                               "      FD-Pfad:\t" +
                               box.mailer +
                               "\r\n"
                               "      Zeitraum:\t32767 Tage zur\x81"
                               "ck\r\n"
                               "      Maximal:\t50 Caller\r\n"
                               "      Outbound:\t" +
                               box.outbound_screen +
                               "\r\n"
                               "      Inbound:\t" +
                               box.inbound_screen +
                               "\r\n"
                               "      BBS-Name:\tTest Box\r\n"
                               "      Ignoriert werden 0 Adressen.\r\n"
                               "\r\n   Erzeuge Outbound-Statistik\r\n"
                               "      \x99"
                               "ffne:    " +
                               box.outbound_his +
                               "\r\n"
                               "      \x99"
                               "ffne:    " +
                               box.outbound_screen +
                               "\r\n"
                               "      Schlie\xe1"
                               "e: " +
                               box.outbound_his +
                               "\r\n"
                               "      Schlie\xe1"
                               "e: " +
                               box.outbound_screen +
                               "\r\n"
                               "   Erzeuge Inbound-Statistik\r\n"
                               "      \x99"
                               "ffne:    " +
                               box.inbound_his +
                               "\r\n"
                               "      \x99"
                               "ffne:    " +
                               box.inbound_screen +
                               "\r\n"
                               "      Schlie\xe1"
                               "e: " +
                               box.inbound_his +
                               "\r\n"
                               "      Schlie\xe1"
                               "e: " +
                               box.inbound_screen +
                               "\r\n"
                               "Fertig\r\n";
  EXPECT_EQ(o.console, expected);
  // Only the presence of both screens is checked here, not what they hold.
  EXPECT_TRUE(testing::exists(box.outbound_screen));
  EXPECT_TRUE(testing::exists(box.inbound_screen));
}

// Keeps each write apart, to see where the writes end.
class WriteByWrite : public console::Console {
 public:
  // Makes a string of its own from the view, whose text need not outlive the call.
  void write(std::string_view cp437) override { writes.emplace_back(cp437); }
  // Dropped, as the rule checked is about standard output.
  void write_error(std::string_view) override {}
  void clear_screen() override {}
  std::vector<std::string> writes;
};

// A log read while the tool runs shows whole lines: every write ends one,
// but the closing "Konfigurations-Fehler - beendet", which has no line end.
TEST(Run, EveryWriteEndsALine) {
  testing::TempDir dir;
  testing::Mailbox box(dir);
  const std::string unknown = dir / "unbekannt.cfg";
  testing::write_file(unknown, "pfad x\r\nfarbe blau\r\n");
  // The second mailbox has its own directory, so removing its history leaves the first one whole.
  testing::TempDir other;
  testing::Mailbox no_history(other);
  std::filesystem::remove(no_history.outbound_his);
  // Covers a run that goes through, an unknown parameter, two configuration files that fail and a
  // missing history.
  const std::vector<std::string> runs[] = {
      {"-c", box.config},        {"-x"}, {"-c", unknown}, {"-c", dir / "fehlt.cfg"},
      {"-c", no_history.config},
  };
  for (const std::vector<std::string>& arguments : runs) {
    WriteByWrite console;
    int status = run(arguments, kToday, console, platform::system_file_system());
    // Without this, a run that wrote nothing would pass, since the loop below would have nothing
    // to look at.
    ASSERT_FALSE(console.writes.empty());
    for (std::size_t i = 0; i < console.writes.size(); ++i) {
      const std::string& w = console.writes[i];
      // Status 1 stands for a failed configuration, and only its last write is excused. With 0, 2
      // or 3 the last write must end a line as well.
      if (status == 1 && i + 1 == console.writes.size()) {
        EXPECT_EQ(w, "Konfigurations-Fehler - beendet");
      } else {
        // The length is tested first: for a shorter text the subtraction would wrap and compare
        // would throw.
        EXPECT_TRUE(w.size() >= 2 && w.compare(w.size() - 2, 2, "\r\n") == 0)
            << arguments.back() << ": write " << i << " \"" << w << "\"";
      }
    }
  }
}

}  // namespace
}  // namespace brivalto::app
