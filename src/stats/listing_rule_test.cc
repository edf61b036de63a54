/*
 * Checks the listing rule against a fixed day, so the results do not depend on when the tests run.
 * Small cases try one address or age at a time, and a long ignore list then checks the lookup
 * itself. The address text is formed from each record just as in a run, since the rule compares
 * texts and not numbers.
 */
#include "stats/listing_rule.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace brivalto::stats {
namespace {

const Date kToday{2026, 12, 20};

// Without the last two arguments the address is 2:240/5, the one that the ignore entries below
// match or narrowly miss.
HistoryRecord call_on(int year, int month, int day, int node = 5, int point = 0) {
  HistoryRecord r;
  r.year = static_cast<std::int16_t>(year);
  r.month = static_cast<std::int16_t>(month);
  r.day = static_cast<std::int16_t>(day);
  r.zone = 2;
  r.net = 240;
  r.node = static_cast<std::int16_t>(node);
  r.point = static_cast<std::int16_t>(point);
  return r;
}

TEST(ListingRule, IgnoreAndAgeTests) {
  struct Case {
    const char* what;
    HistoryRecord record;
    std::vector<std::string> ignore;
    int period;
    bool listed;
  };
  // A negative period moves the first day past today: -1 makes it 21 December, so a call of today
  // is too old, while -5 makes it 25 December, which a call of June 2027 still passes.
  const Case cases[] = {
      {"today, period 0", call_on(2026, 12, 20), {}, 0, true},
      {"yesterday, period 0", call_on(2026, 12, 19), {}, 0, false},
      {"yesterday, period 1", call_on(2026, 12, 19), {}, 1, true},
      {"two days, period 1", call_on(2026, 12, 18), {}, 1, false},
      {"week, period 7", call_on(2026, 12, 13), {}, 7, true},
      {"eight days, period 7", call_on(2026, 12, 12), {}, 7, false},
      {"future, period 0", call_on(2027, 6, 1), {}, 0, true},
      {"far future, negative period", call_on(2027, 6, 1), {}, -5, true},
      {"today, negative period", call_on(2026, 12, 20), {}, -1, false},
      {"ignored address", call_on(2026, 12, 20), {"2:240/7", "2:240/5"}, 10, false},
      {"node entry keeps its point", call_on(2026, 12, 20, 5, 3), {"2:240/5"}, 10, true},
      {"point entry", call_on(2026, 12, 20, 5, 3), {"2:240/5.3"}, 10, false},
      {"trailing blank hides nothing", call_on(2026, 12, 20), {"2:240/5 "}, 10, true},
      {"case and spelling must match", call_on(2026, 12, 20), {"2:240/05"}, 10, true},
  };
  for (const Case& c : cases) {
    config::Settings settings;
    settings.period = static_cast<std::int16_t>(c.period);
    settings.ignore_list = c.ignore;
    // The temporary holding the address text lives until the end of the whole expression, so the
    // view into it stays valid during the call.
    EXPECT_EQ(ListingRule(settings, kToday).lists(c.record, format_address(c.record).view()),
              c.listed)
        << c.what;
  }
}

// Enough entries that many share the slots they hash to, equal entries among
// them: every one must still be found, and nothing else.
TEST(ListingRule, LongIgnoreListHidesExactlyItsEntries) {
  config::Settings settings;
  settings.period = 10;
  for (int net = 0; net < 100; ++net)
    for (int node = 0; node < 1000; node += 2)
      settings.ignore_list.push_back("2:" + std::to_string(net) + "/" + std::to_string(node));
  // The loop has added this entry already, so it is now in the list twice.
  settings.ignore_list.push_back("2:0/0");
  settings.ignore_list.push_back("");
  const ListingRule listing(settings, kToday);
  // Mismatches are counted and checked once at the end, as the loops make 200,000 lookups.
  int wrong = 0;
  for (int net = 0; net < 100; ++net) {
    for (int node = 0; node < 1000; ++node) {
      HistoryRecord r = call_on(2026, 12, 20, node);
      r.net = static_cast<std::int16_t>(net);
      // Only even nodes were added, so odd ones must be listed. Every call is dated today, which
      // leaves the ignore list alone to decide.
      if (listing.lists(r, format_address(r).view()) != (node % 2 == 1)) ++wrong;
      r.point = 1;  // a point of an ignored node is listed
      if (!listing.lists(r, format_address(r).view())) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace brivalto::stats
