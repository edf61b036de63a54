#include "config/keywords.h"

#include <stdexcept>
#include <string>

#include "captured_console.h"
#include "gtest/gtest.h"
#include "platform/file_system.h"

namespace brivalto::config {
namespace {

TEST(Keywords, EachIsFoundInAnyCaseAndNothingElseIs) {
  for (const Keyword& keyword : kKeywords) {
    std::string upper(keyword.name);
    for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
    EXPECT_EQ(find_keyword(keyword.name), &keyword);
    EXPECT_EQ(find_keyword(upper), &keyword);
    EXPECT_EQ(find_keyword(std::string(keyword.name) + "x"), nullptr);
    EXPECT_EQ(find_keyword(keyword.name.substr(1)), nullptr);
  }
  EXPECT_EQ(find_keyword(""), nullptr);
}

// The messages list the keywords in this order, and name the missing ones
// in the order the required checks have always had.
TEST(Keywords, ListAndMissingOrder) {
  EXPECT_EQ(keyword_list(), "pfad, zeitraum, maximal, outbound, inbound, bbs, ignore");
  std::string required;
  for (std::size_t k : kRequiredRows) required += std::string(kKeywords[k].name) + " ";
  EXPECT_EQ(required, "pfad zeitraum outbound inbound maximal bbs ");
}

// Each row's hint judges the value as the row stores it: cut to the row's
// own limit. Each value has its telling character at the limit, so that a
// cut one character shorter or longer gives another hint or none.
TEST(Keywords, HintsJudgeTheValueCutToTheRowsLimit) {
  const auto row = [](std::string_view name) -> const Keyword& {
    const Keyword* keyword = find_keyword(name);
    if (keyword == nullptr) throw std::logic_error("no row");
    return *keyword;
  };
  const std::string before = "   Hinweis zu Zeile 3: ";
  const std::string blanks =
      "Der Pfad endet mit Leerzeichen oder Tabulatoren, die zum Namen geh\x94"
      "ren: \"";
  struct Case {
    const char* keyword;
    std::string value;
    std::string hint;  // after "   Hinweis zu Zeile 3: ", without the line end; empty: none
  };
  const std::size_t path = row("pfad").limit;
  const std::size_t screen = row("outbound").limit;
  const std::size_t bbs = row("bbs").limit;
  const std::size_t ignore = row("ignore").limit;
  const std::string screen_kept = std::string(screen - 1, 's') + " ";
#ifdef _WIN32  // the system drops the blank the stored name ends in
  const std::string screen_hint =
      "Das Betriebssystem l\x84sst Leerzeichen und Punkte am Ende des Namens weg, "
      "geschrieben wird also \"" +
      std::string(screen - 1, 's') + "\"";
#else
  const std::string screen_hint = blanks + screen_kept + "\"";
#endif
  const Case cases[] = {
      // The separator closes the stored value; the blank after it is cut off.
      {"pfad", std::string(path - 1, 'p') + "/ ", ""},
      {"pfad", std::string(path - 1, 'p') + " /", blanks + std::string(path - 1, 'p') + " \""},
      {"outbound", screen_kept + "x", screen_hint},
      {"inbound", screen_kept + "x", screen_hint},
      {"outbound", std::string(screen, 's') + " ", ""},
      {"bbs", std::string(bbs, 'b'), ""},
      {"bbs", std::string(bbs, 'b') + "c",
       "Der BBS-Name hat " + std::to_string(bbs + 1) +
           " Zeichen, gezeigt werden nur die ersten 30: \"" + std::string(bbs, 'b') + "\""},
      {"ignore", std::string(ignore - 1, 'i') + " ",
       "Der Eintrag endet mit Leerzeichen oder Tabulatoren und passt so auf keine Adresse: \"" +
           std::string(ignore - 1, 'i') + " \""},
      {"ignore", std::string(ignore, 'i') + " ",
       "Der Eintrag hat mehr als 20 Zeichen, verglichen werden nur die ersten: \"" +
           std::string(ignore, 'i') + "\""},
  };
  for (const Case& c : cases) {
    const Keyword& keyword = row(c.keyword);
    CapturedConsole console;
    keyword.hint(console, platform::system_file_system().syntax(), 3, c.value, keyword.limit);
    EXPECT_EQ(console.errors, c.hint.empty() ? "" : before + c.hint + "\r\n")
        << c.keyword << " \"" << c.value << "\"";
    EXPECT_EQ(console.text, "");
  }
}

// A to Z fold onto a to z, both ends of the alphabet included; the
// characters just outside either range ('@' and '[' round A to Z, '`' and
// '{' round a to z) fold onto nothing.
TEST(Keywords, LettersFoldOverTheWholeAlphabet) {
  struct Case {
    std::string word;
    const char* found;  // the keyword's name, or null
  };
  const Case cases[] = {
      {"PFAD", "pfad"},
      {"pfaD", "pfad"},
      {"Pfad", "pfad"},
      {"pfAd", "pfad"},
      {"ZEITRAUM", "zeitraum"},
      {"Zeitraum", "zeitraum"},
      {"zeitrAum", "zeitraum"},
      {"MAXIMAL", "maximal"},
      {"maXimal", "maximal"},
      {"BBS", "bbs"},
      {"bBs", "bbs"},
      {"iGnOrE", "ignore"},
      {"OutBound", "outbound"},
      {"INBOUND", "inbound"},
      {"pf@d", nullptr},
      {"pf[d", nullptr},
      {"pf`d", nullptr},
      {"pf{d", nullptr},
      {"@eitraum", nullptr},
      {"[eitraum", nullptr},
      {"`eitraum", nullptr},
      {"{eitraum", nullptr},
      {"maxim@l", nullptr},
      {"maxim`l", nullptr},
      {"pfa\x84", nullptr},
      {"\x9A"
       "eitraum",
       nullptr},
  };
  for (const Case& c : cases) {
    const Keyword* keyword = find_keyword(c.word);
    if (c.found == nullptr)
      EXPECT_EQ(keyword, nullptr) << c.word;
    else
      EXPECT_TRUE(keyword != nullptr && keyword->name == c.found) << c.word;
  }
  // Each letter of each keyword folds on its own, wherever it stands.
  for (const Keyword& keyword : kKeywords) {
    for (std::size_t i = 0; i < keyword.name.size(); ++i) {
      std::string word(keyword.name);
      word[i] = static_cast<char>(word[i] - 'a' + 'A');
      EXPECT_EQ(find_keyword(word), &keyword) << word;
    }
  }
}

// Every byte in every place of every keyword: found exactly where the byte
// is the keyword's letter or, from A to Z, its capital; code page 437
// letters above 0x7F, NUL and the rest are no letter of a keyword. A word
// that only differs by trailing NUL bytes is another word.
TEST(Keywords, EveryByteInEveryPlace) {
  auto folds_to = [](unsigned char byte, char letter) {
    const unsigned char lower = byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte;
    return lower == static_cast<unsigned char>(letter);
  };
  int wrong = 0;
  for (const Keyword& keyword : kKeywords) {
    for (std::size_t i = 0; i < keyword.name.size(); ++i) {
      for (int byte = 0; byte < 256; ++byte) {
        std::string word(keyword.name);
        word[i] = static_cast<char>(byte);
        const Keyword* expected =
            folds_to(static_cast<unsigned char>(byte), keyword.name[i]) ? &keyword : nullptr;
        if (find_keyword(word) != expected) ++wrong;
      }
    }
    EXPECT_EQ(find_keyword(std::string(keyword.name) + '\0'), nullptr) << keyword.name;
    EXPECT_EQ(find_keyword(std::string(keyword.name) + std::string(8, 'x')), nullptr);
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace brivalto::config
