#include "config/text_list.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace brivalto::config {
namespace {

// Texts come back as they went in, in order, empty ones and those with
// NUL bytes included, whether room was reserved or not.
TEST(TextList, KeepsEveryTextAsGiven) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {""},
      {"", "", ""},
      {"2:240/5"},
      {"2:240/5", "", "1:1/1.1", std::string("a\0b", 3), "2:240/5"},
      {std::string(20, 'n'), "x"},
  };
  for (const std::vector<std::string>& texts : cases) {
    for (bool reserved : {false, true}) {
      TextList list;
      if (reserved) list.reserve(100, 1000);
      for (const std::string& text : texts) list.push_back(text);
      ASSERT_EQ(list.size(), texts.size());
      EXPECT_EQ(list.empty(), texts.empty());
      for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(list[i], texts[i]) << i;
      EXPECT_EQ(list.strings(), texts);
      std::vector<std::string> walked;
      for (std::string_view text : list) walked.emplace_back(text);
      EXPECT_EQ(walked, texts);
      EXPECT_TRUE(list == TextList(texts));
    }
  }
}

// Lists are equal only with the same texts in the same order: the bytes
// end to end are not enough.
TEST(TextList, EqualOnlyTextByText) {
  EXPECT_TRUE((TextList{"ab", "c"} == TextList{"ab", "c"}));
  EXPECT_FALSE((TextList{"ab", "c"} == TextList{"a", "bc"}));
  EXPECT_FALSE((TextList{"ab", "c"} == TextList{"c", "ab"}));
  EXPECT_FALSE((TextList{"ab"} == TextList{"ab", ""}));
  EXPECT_TRUE((TextList{} == TextList{}));
}

}  // namespace
}  // namespace brivalto::config
