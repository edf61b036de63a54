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
    hint_bbs_name(console, 2, name, kBbsNameLimit);
    EXPECT_EQ(console.errors,
              c.utf8 ? "   Hinweis zu Zeile 2: Der BBS-Name sieht nach UTF-8 aus, die Datei wird "
                       "aber als Codepage 437 gelesen; Anrufer sehen \"" +
                           name + "\"\r\n"
                     : "")
        << name;
  }
}

}  // namespace
}  // namespace brivalto::config
