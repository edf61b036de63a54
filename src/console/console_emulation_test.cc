#include "console/console_emulation.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace brivalto::console {
namespace {

// A console window that keeps what it was asked to do: "T:" and the text
// for a write, "clear" and "home" for the two clears.
class RecordingWindow final : public platform::ConsoleWindow {
 public:
  void write_wide(std::u16string_view text) override {
    calls.push_back(u"T:" + std::u16string(text));
  }
  void clear(bool blank) override { calls.push_back(blank ? u"clear" : u"home"); }

  std::vector<std::u16string> calls;
};

TEST(ConsoleEmulation, TurnsBytesAndClearSequencesIntoWindowCalls) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::u16string> calls;
  };
  const Case cases[] = {
      {"nothing", "", {}},
      {"ASCII", "Fertig\r\n", {u"T:Fertig\r\n"}},
      {"UTF-8",
       "\xC3\x96"
       "ffne: \xE2\x95\x94",
       {u"T:\u00D6ffne: \u2554"}},
      {"beyond the basic plane, as a surrogate pair", "\xF0\x9F\x98\x80", {u"T:\xD83D\xDE00"}},
      {"code page 437, which is no UTF-8",
       "\x99"
       "ffne: \xC9\xCD\xBB",
       {u"T:\u00D6ffne: \u2554\u2550\u2557"}},
      // One byte that breaks UTF-8 makes all of it code page 437.
      {"code page 437 beside a UTF-8 look-alike", "\xC3\x96 \x81", {u"T:\u251C\u00FB \u00FC"}},
      {"an overlong sequence", "\xC0\xAF", {u"T:\u2514\u00BB"}},
      {"an overlong sequence of three bytes", "\xE0\x80\xAF", {u"T:\u03B1\u00C7\u00BB"}},
      {"a lead byte without its continuation", "\xC3(", {u"T:\u251C("}},
      {"a surrogate in UTF-8", "\xED\xA0\x80", {u"T:\u03C6\u00E1\u00C7"}},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", {u"T:\u2320\u00C9\u00C7\u00C7"}},
      {"a sequence cut short", "ab\xE2\x95", {u"T:ab\u0393\u00F2"}},
      {"the tool's clear", "\x1b[2J\x1b[H", {u"clear", u"home"}},
      {"a clear between texts", "oben\x1b[2Junten", {u"T:oben", u"clear", u"T:unten"}},
      {"home alone", "a\x1b[Hb", {u"T:a", u"home", u"T:b"}},
      {"another sequence is shown", "\x1b[0mx", {u"T:\x1b[", u"T:0mx"}},
      {"an escape at the end", "x\x1b[", {u"T:x", u"T:\x1b["}},
      {"an escape without a bracket", "\x1bx", {u"T:\x1bx"}},
      {"a sequence cut short before the clear", "\x1b[2\x1b[2J", {u"T:\x1b[", u"T:2", u"clear"}},
  };
  for (const Case& c : cases) {
    RecordingWindow window;
    write_emulated(window, c.bytes);
    EXPECT_EQ(window.calls, c.calls) << c.what;
  }
}

// The bytes handed over end where the view ends, even where the memory
// after it would complete a sequence.
TEST(ConsoleEmulation, ReadsNoByteBeyondTheText) {
  const std::string_view memory = "ab\xE2\x95\x94";
  RecordingWindow window;
  write_emulated(window, memory.substr(0, 4));
  EXPECT_EQ(window.calls, std::vector<std::u16string>{u"T:ab\u0393\u00F2"});
}

}  // namespace
}  // namespace brivalto::console
