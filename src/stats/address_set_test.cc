#include "stats/address_set.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace brivalto::stats {
namespace {

// Hashes that put texts together: every text in one run of slots with one
// tag, so that only the bytes tell texts apart; the same with the home slot
// the last one, so that the run wraps round to the first; and a few runs,
// by the top bits alone.
struct NamedBits {
  const char* name;
  HashBits bits;
};
const NamedBits kHashes[] = {
    {"the whole hash", {}},
    {"all equal", {0, 0}},
    {"all in the last slot", {0, ~std::uint64_t{0}}},
    {"the top two bits", {std::uint64_t{3} << 62, 0}},
};

TEST(AddressSet, HoldsExactlyItsTexts) {
  struct Case {
    const char* what;
    config::TextList texts;
    std::string asked;
    bool held;
  };
  const Case cases[] = {
      {"equal", {"2:240/5"}, "2:240/5", true},
      {"equal, among others", {"1:1/1", "2:240/5", "3:3/3.3"}, "2:240/5", true},
      {"a prefix of an entry", {"2:240/55"}, "2:240/5", false},
      {"an entry is a prefix", {"2:240/5"}, "2:240/55", false},
      {"longer by a point", {"2:240/5"}, "2:240/5.1", false},
      {"entry with a trailing blank", {"2:240/5 "}, "2:240/5", false},
      {"asked with a trailing blank", {"2:240/5"}, "2:240/5 ", false},
      {"one byte differs", {"2:240/5"}, "2:240/6", false},
      {"same length, other bytes", {"2:240/5", "3:333/7"}, "4:444/9", false},
      {"empty set", {}, "2:240/5", false},
      {"empty set, empty text", {}, "", false},
      {"empty entry", {""}, "", true},
      {"empty entry holds nothing else", {""}, "2:240/5", false},
      {"empty text, other entries", {"2:240/5", "1:1/1"}, "", false},
      {"duplicates", {"2:240/5", "2:240/5", "2:240/5"}, "2:240/5", true},
      {"duplicates hold nothing else", {"2:240/5", "2:240/5"}, "2:240/7", false},
      {"longer than a word", {"-32768:-32768/-32768.-32768"}, "-32768:-32768/-32768.-32768", true},
      {"longer than a word, last byte differs",
       {"-32768:-32768/-32768.-32768"},
       "-32768:-32768/-32768.-32767",
       false},
      {"longer than a word, first byte differs",
       {"-32768:-32768/-32768.-32768"},
       "+32768:-32768/-32768.-32768",
       false},
  };
  for (const NamedBits& h : kHashes) {
    for (const Case& c : cases) {
      const AddressSet set(c.texts, h.bits);
      EXPECT_EQ(set.contains(c.asked), c.held) << c.what << ", " << h.name;
      // In two steps, with other texts probed in between.
      const AddressSet::Probe probe = set.probe(c.asked);
      set.probe("2:240/6");
      EXPECT_EQ(set.contains(c.asked, probe), c.held) << c.what << ", probed, " << h.name;
    }
  }
}

// Enough texts that many share the slots they start from, equal ones among
// them: every one is held, and nothing else. With every text in one run,
// the run fills the table but one slot.
TEST(AddressSet, ManyTextsWithCollidingHashes) {
  config::TextList texts;
  for (int net = 0; net < 20; ++net)
    for (int node = 0; node < 100; node += 2)
      texts.push_back("2:" + std::to_string(net) + "/" + std::to_string(node));
  texts.push_back("2:0/0");
  texts.push_back("2:19/98");
  for (const NamedBits& h : kHashes) {
    const AddressSet set(texts, h.bits);
    int wrong = 0;
    for (int net = 0; net < 21; ++net) {
      for (int node = 0; node < 101; ++node) {
        const std::string text = "2:" + std::to_string(net) + "/" + std::to_string(node);
        if (set.contains(text) != (net < 20 && node < 100 && node % 2 == 0)) ++wrong;
        if (set.contains(text + ".1")) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << h.name;
  }
}

// Equal texts take one slot between them, wherever they stand in the list
// and whatever their hashes share; every text is still held, and nothing
// else.
TEST(AddressSet, EqualTextsAreHeldOnce) {
  struct Case {
    const char* what;
    config::TextList texts;
    std::size_t held;
  };
  config::TextList many_equal, equal_among_others;
  for (int i = 0; i < 1000; ++i) many_equal.push_back("2:240/5");
  for (int i = 0; i < 300; ++i) {
    equal_among_others.push_back("1:1/" + std::to_string(i % 100));
    if (i % 7 == 0) equal_among_others.push_back("2:240/5");
  }
  const Case cases[] = {
      {"all different", {"2:240/5", "2:240/6", "1:1/1"}, 3},
      {"two equal", {"2:240/5", "2:240/5"}, 1},
      {"equal apart", {"2:240/5", "1:1/1", "2:240/6", "2:240/5", "1:1/1"}, 3},
      {"equal but for a trailing blank", {"2:240/5", "2:240/5 ", "2:240/5"}, 2},
      {"empty entries", {"", "", "2:240/5"}, 2},
      {"a thousand equal", many_equal, 1},
      {"each of a hundred three times, one more among them", equal_among_others, 101},
  };
  for (const NamedBits& h : kHashes) {
    for (const Case& c : cases) {
      const AddressSet set(c.texts, h.bits);
      EXPECT_EQ(set.size(), c.held) << c.what << ", " << h.name;
      for (std::string_view text : c.texts)
        EXPECT_TRUE(set.contains(text)) << c.what << ", " << h.name << ": " << text;
      for (const char* other : {"2:240/7", "1:1/100", "2:240/5.1"})
        EXPECT_FALSE(set.contains(other)) << c.what << ", " << h.name << ": " << other;
    }
  }
}

// The hash spreads: texts that differ in one digit land apart, so that the
// filter turns away what the set does not hold.
TEST(AddressSet, HashDiffersForTextsThatDiffer) {
  const std::vector<std::string_view> texts = {"",
                                               "1",
                                               "2:240/5",
                                               "2:240/6",
                                               "2:240/5 ",
                                               "2:240/5.1",
                                               "2:241/5",
                                               "3:240/5",
                                               "1:1/1",
                                               "1:1/1.1",
                                               "12345678",
                                               "123456789",
                                               "1:2/3",
                                               "-1:-1/-1.-1",
                                               std::string_view("\0", 1),
                                               std::string_view("\0\0", 2)};
  for (std::size_t i = 0; i < texts.size(); ++i)
    for (std::size_t j = i + 1; j < texts.size(); ++j)
      EXPECT_NE(address_hash(texts[i]) >> 48, address_hash(texts[j]) >> 48)
          << "'" << texts[i] << "' and '" << texts[j] << "'";
}

}  // namespace
}  // namespace brivalto::stats
