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

}  // namespace
}  // namespace brivalto
