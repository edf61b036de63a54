/*
 * Reads a call's fields from fixed offsets in its stored bytes, and forms the address text from
 * the decoded zone, net, node and point. Each decode overwrites every field, so a record used
 * again keeps nothing of the call before. The last byte read is byte 99, and nothing here checks
 * the length, so the caller must supply a whole record.
 */
#include "stats/history_record.h"

#include <algorithm>

#include "stats/decimal.h"

namespace brivalto::stats {

namespace {

std::int16_t read16(const unsigned char* p) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

std::int32_t read32(const unsigned char* p) {
  // Each byte is widened before its shift, so a top byte of 0x80 or more is not shifted into an
  // int's sign bit.
  std::uint32_t v = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                    (static_cast<std::uint32_t>(p[2]) << 16) |
                    (static_cast<std::uint32_t>(p[3]) << 24);
  return static_cast<std::int32_t>(v);
}

}  // namespace

HistoryRecord decode_history_record(const unsigned char* bytes) {
  HistoryRecord r;
  decode_history_record(bytes, r);
  return r;
}

void decode_history_record(const unsigned char* bytes, HistoryRecord& r) {
  r.year = read16(bytes + 0);
  r.month = read16(bytes + 2);
  r.day = read16(bytes + 4);
  r.hour = read16(bytes + 6);
  r.minute = read16(bytes + 8);
  r.zone = read16(bytes + 12);
  r.net = read16(bytes + 14);
  r.node = read16(bytes + 16);
  r.point = read16(bytes + 18);
  // A length byte of 25 gives 21 and one of 2 stays 2, so nothing past byte 41 is taken as name.
  std::size_t length = std::min<std::size_t>(bytes[20], kNameUsed);
  r.name.assign(reinterpret_cast<const char*>(bytes + 21), length);
  r.duration = read16(bytes + 90);
  r.bytes_received = read32(bytes + 92);
  r.bytes_sent = read32(bytes + 96);
}

AddressText format_address(const HistoryRecord& record) {
  AddressText text;
  char* at = put_decimal(text.bytes, record.zone);
  *at++ = ':';
  at = put_decimal(at, record.net);
  *at++ = '/';
  at = put_decimal(at, record.node);
  if (record.point != 0) {
    *at++ = '.';
    at = put_decimal(at, record.point);
  }
  text.size = static_cast<std::size_t>(at - text.bytes);
  return text;
}

}  // namespace brivalto::stats
