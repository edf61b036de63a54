// One call in a mailer history file.
#ifndef BRIVALTO_STATS_HISTORY_RECORD_H_
#define BRIVALTO_STATS_HISTORY_RECORD_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "date.h"

namespace brivalto::stats {

inline constexpr std::size_t kHistoryRecordSize = 102;
// Of the remote system's name only this many characters are used.
inline constexpr std::size_t kNameUsed = 21;

// The fields this system uses; the mailer's other bytes may hold anything.
struct HistoryRecord {
  std::int16_t year = 0;   // full year: 1997
  std::int16_t month = 0;  // 1 to 12
  std::int16_t day = 0;
  std::int16_t hour = 0;
  std::int16_t minute = 0;
  std::int16_t zone = 0;
  std::int16_t net = 0;
  std::int16_t node = 0;
  std::int16_t point = 0;     // 0: the address has no point
  std::string name;           // the used part of the name, as stored (code page 437)
  std::int16_t duration = 0;  // seconds
  std::int32_t bytes_received = 0;
  std::int32_t bytes_sent = 0;

  Date date() const { return {year, month, day}; }
};

// Decodes 102 little-endian bytes.
HistoryRecord decode_history_record(const unsigned char* bytes);
// The same into an existing record, whose name keeps its storage: a run
// decodes every record into one.
void decode_history_record(const unsigned char* bytes, HistoryRecord& record);

// An address text, held without a heap string: one is formed per record.
struct AddressText {
  char bytes[27];  // the longest: -32768:-32768/-32768.-32768
  std::size_t size = 0;
  std::string_view view() const { return {bytes, size}; }
};

// The FidoNet address as zone:net/node, with .point only when it is not 0;
// each number in signed decimal.
AddressText format_address(const HistoryRecord& record);

}  // namespace brivalto::stats

#endif  // BRIVALTO_STATS_HISTORY_RECORD_H_
