// The configuration's keywords, each with what it sets, how it is echoed and
// what is said when it is missing: the one place that names them.
#ifndef BRIVALTO_CONFIG_KEYWORDS_H_
#define BRIVALTO_CONFIG_KEYWORDS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "texts.h"

namespace brivalto {

enum class ValueKind {
  kMailerDirectory,  // a text put before the history file names
  kScreenFile,       // a text naming a screen
  kBbsName,          // a text shown on the screens
  kNumber,           // a signed 16-bit number
  kIgnoreEntry,      // one more address text left out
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
  int missing_rank;            // place among the missing messages
};

// In the order the texts list them.
// clang-format off
inline constexpr Keyword kKeywords[] = {
    {"pfad",     ValueKind::kMailerDirectory, kPathLimit, &Settings::mailer_directory, nullptr,
     text::kEchoPath, {}, text::kMissingPath, 0},
    {"zeitraum", ValueKind::kNumber, 0, nullptr, &Settings::period,
     text::kEchoPeriod, text::kEchoPeriodUnit, text::kMissingPeriod, 1},
    {"maximal",  ValueKind::kNumber, 0, nullptr, &Settings::maximum,
     text::kEchoMaximum, text::kEchoMaximumUnit, text::kMissingMaximum, 4},
    {"outbound", ValueKind::kScreenFile, kScreenFileLimit, &Settings::outbound_screen, nullptr,
     text::kEchoOutbound, {}, text::kMissingOutbound, 2},
    {"inbound",  ValueKind::kScreenFile, kScreenFileLimit, &Settings::inbound_screen, nullptr,
     text::kEchoInbound, {}, text::kMissingInbound, 3},
    {"bbs",      ValueKind::kBbsName, kBbsNameLimit, &Settings::bbs_name, nullptr,
     text::kEchoBbs, {}, text::kMissingBbs, 5},
    {"ignore",   ValueKind::kIgnoreEntry, kIgnoreEntryLimit, nullptr, nullptr, {}, {}, {}, -1},
};
// clang-format on
inline constexpr std::size_t kKeywordCount = std::size(kKeywords);

// The keyword `word` spells, letters A to Z taken as a to z; null for none.
const Keyword* find_keyword(std::string_view word);

// "pfad, zeitraum, ..." for the messages.
std::string keyword_list();

}  // namespace brivalto

#endif  // BRIVALTO_CONFIG_KEYWORDS_H_
