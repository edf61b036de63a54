// The configuration's keywords, each with what it sets, how it is echoed,
// what is hinted about its value and what is said when it is missing: the
// one place that names them. A new keyword is a row here, a field of
// Settings and its texts.
#ifndef BRIVALTO_CONFIG_KEYWORDS_H_
#define BRIVALTO_CONFIG_KEYWORDS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/configuration_hints.h"
#include "config/settings.h"
#include "texts.h"

namespace brivalto::config {

// The longest word a line's keyword is read as: a longer one is unknown,
// and the message about an unknown one shows this much of it.
inline constexpr std::size_t kKeywordLimit = 20;

enum class ValueKind {
  kText,         // a text, cut to the row's limit
  kNumber,       // a signed 16-bit number
  kIgnoreEntry,  // one more address text left out
};

struct Keyword {
  std::string_view name;  // lower case; lines may spell it in any case
  ValueKind kind;
  std::size_t limit;  // characters a text value is cut to
  std::string Settings::*text;
  std::int16_t Settings::*number;
  std::string_view echo;       // label before the value; empty: not echoed
  std::string_view echo_unit;  // after a number, with the line end
  std::string_view missing;    // the message when it is missing; empty: optional
  ConfigurationHint hint;      // given the value as written and `limit`
};

// In the order the texts list them.
// clang-format off
inline constexpr Keyword kKeywords[] = {
    {"pfad",     ValueKind::kText, kPathLimit, &Settings::mailer_directory, nullptr,
     text::kEchoPath, {}, text::kMissingPath, hint_mailer_directory},
    {"zeitraum", ValueKind::kNumber, 0, nullptr, &Settings::period,
     text::kEchoPeriod, text::kEchoPeriodUnit, text::kMissingPeriod, hint_number},
    {"maximal",  ValueKind::kNumber, 0, nullptr, &Settings::maximum,
     text::kEchoMaximum, text::kEchoMaximumUnit, text::kMissingMaximum, hint_number},
    {"outbound", ValueKind::kText, kScreenFileLimit, &Settings::outbound_screen, nullptr,
     text::kEchoOutbound, {}, text::kMissingOutbound, hint_screen_file},
    {"inbound",  ValueKind::kText, kScreenFileLimit, &Settings::inbound_screen, nullptr,
     text::kEchoInbound, {}, text::kMissingInbound, hint_screen_file},
    {"bbs",      ValueKind::kText, kBbsNameLimit, &Settings::bbs_name, nullptr,
     text::kEchoBbs, {}, text::kMissingBbs, hint_bbs_name},
    {"ignore",   ValueKind::kIgnoreEntry, kIgnoreEntryLimit, nullptr, nullptr,
     {}, {}, {}, hint_ignore_entry},
};
// clang-format on
inline constexpr std::size_t kKeywordCount = std::size(kKeywords);

// The required keywords in the order they have always been checked in:
// standard output names the first one missing.
inline constexpr std::string_view kRequiredOrder[] = {"pfad",    "zeitraum", "outbound",
                                                      "inbound", "maximal",  "bbs"};

// The rows of kRequiredOrder. Each row with a missing message is there once,
// and no other row is.
inline constexpr auto kRequiredRows = [] {
  std::array<std::size_t, std::size(kRequiredOrder)> rows{};
  std::size_t listed[kKeywordCount] = {};
  for (std::size_t at = 0; at < rows.size(); ++at) {
    std::size_t k = 0;
    while (k < kKeywordCount && kKeywords[k].name != kRequiredOrder[at]) ++k;
    if (k == kKeywordCount) throw "a required keyword without a row";
    rows[at] = k;
    ++listed[k];
  }
  for (std::size_t k = 0; k < kKeywordCount; ++k)
    if (listed[k] != (kKeywords[k].missing.empty() ? 0u : 1u))
      throw "the required order and the missing messages disagree";
  return rows;
}();

// The keyword `word` spells, letters A to Z taken as a to z; null for none.
const Keyword* find_keyword(std::string_view word);

// "pfad, zeitraum, ..." for the messages.
std::string keyword_list();

}  // namespace brivalto::config

#endif  // BRIVALTO_CONFIG_KEYWORDS_H_
