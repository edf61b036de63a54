#include "config/configuration_hints.h"

#include <string>

#include "captured_console.h"
#include "config/settings.h"
#include "gtest/gtest.h"

namespace brivalto::config {
namespace {

// A BBS name is hinted as UTF-8 only when its bytes above 0x7F all form
// sequences of the shortest form, at both ends of each range of lead and
// second bytes; code page 437 names that only come close are not.
TEST(ConfigurationHints, BbsNameInUtf8AtTheEdgesOfEachForm) {
  struct Case {
    std::string bytes;  // after "Box "
    bool utf8;
  };
  const Case cases[] = {
      {"\xC2\xA9", true},           // the lowest lead of two bytes
      {"\xC1\xA9", false},          // an overlong form of two bytes
      {"\xDF\xBF", true},           // the highest lead of two
      {"\xC3\xBF", true},           // the highest second byte
      {"\xC3\xC0", false},          // one above it
      {"\xC3\x7F", false},          // one below the lowest
      {"\xE0\xA0\x80", true},       // the lowest sequence of three
      {"\xE0\x9F\xBF", false},      // below it: overlong
      {"\xEF\xBF\xBD", true},       // the highest lead of three
      {"\xED\x9F\xBF", true},       // just below the surrogates
      {"\xED\xA0\x80", false},      // the first surrogate
      {"\xF0\x90\x80\x80", true},   // the lowest sequence of four
      {"\xF0\x8F\xBF\xBF", false},  // below it: overlong
      {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF, the last code point
      {"\xF4\x90\x80\x80", false},  // beyond it
      {"\xF5\x80\x80\x80", false},  // a lead byte that never leads
      {"\xF3\x80\x80", false},      // a sequence cut short
  };
  for (const Case& c : cases) {
    const std::string name = "Box " + c.bytes;
    CapturedConsole console;
    hint_bbs_name(console, platform::posix_path_syntax(), 2, name, kBbsNameLimit);
    EXPECT_EQ(console.errors,
              c.utf8 ? "   Hinweis zu Zeile 2: Der BBS-Name sieht nach UTF-8 aus, die Datei wird "
                       "aber als Codepage 437 gelesen; Anrufer sehen \"" +
                           name + "\"\r\n"
                     : "")
        << name;
  }
}

// A mailer directory runs into the history file's name unless it ends in a
// separator of the run's system; a backslash, a separator only on Windows,
// is named as such where it is part of the name.
TEST(ConfigurationHints, AMailerDirectoryEndsInTheSystemsSeparator) {
  struct Case {
    std::string value;
    bool windows;
    std::string hint;  // after "   Hinweis zu Zeile 4: ", without the line end
  };
  const std::string none = "Der FD-Pfad endet nicht mit / oder \\, gesucht wird also ";
  const std::string backslash =
      "Der FD-Pfad endet mit \\, das auf diesem System zum Namen geh\x94"
      "rt und keine Verzeichnisse trennt (das tut /), gesucht wird also ";
  const Case cases[] = {
      {"/srv/fd/", false, ""},
      {"/srv/fd\\", false, backslash + "/srv/fd\\outbound.his"},
      {"/srv/fd", false, none + "/srv/fdoutbound.his"},
      {"C:\\FD\\", true, ""},
      {"C:\\FD/", true, ""},
      {"C:\\FD", true, none + "C:\\FDoutbound.his"},
      {"", false, ""},  // the current folder
  };
  for (const Case& c : cases) {
    CapturedConsole console;
    hint_mailer_directory(
        console, c.windows ? platform::windows_path_syntax() : platform::posix_path_syntax(), 4,
        c.value, kPathLimit);
    EXPECT_EQ(console.errors, c.hint.empty() ? "" : "   Hinweis zu Zeile 4: " + c.hint + "\r\n")
        << c.value << (c.windows ? " on Windows" : " on POSIX");
  }
}

// A screen's name is judged as the run's system stores it, whichever
// system the run is on.
TEST(ConfigurationHints, AScreenNameIsJudgedAsTheRunsSystemStoresIt) {
  CapturedConsole windows;
  hint_screen_file(windows, platform::windows_path_syntax(), 5, "out.ans. ", kScreenFileLimit);
  EXPECT_EQ(windows.errors,
            "   Hinweis zu Zeile 5: Das Betriebssystem l\x84"
            "sst Leerzeichen und Punkte am Ende des Namens weg, geschrieben wird also "
            "\"out.ans\"\r\n");
  CapturedConsole posix;
  hint_screen_file(posix, platform::posix_path_syntax(), 5, "out.ans. ", kScreenFileLimit);
  EXPECT_EQ(posix.errors,
            "   Hinweis zu Zeile 5: Der Pfad endet mit Leerzeichen oder Tabulatoren, die zum "
            "Namen geh\x94"
            "ren: \"out.ans. \"\r\n");
}

}  // namespace
}  // namespace brivalto::config
