#include "config/keywords.h"

#include <set>
#include <string>

#include "gtest/gtest.h"

namespace brivalto {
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
  for (int rank = 0; rank < static_cast<int>(kKeywordCount); ++rank)
    for (const Keyword& keyword : kKeywords)
      if (keyword.missing_rank == rank) required += std::string(keyword.name) + " ";
  EXPECT_EQ(required, "pfad zeitraum outbound inbound maximal bbs ");
  for (const Keyword& keyword : kKeywords)
    EXPECT_EQ(keyword.missing.empty(), keyword.missing_rank < 0) << keyword.name;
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
}  // namespace brivalto
