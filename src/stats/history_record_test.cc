/*
 * Checks how stored calls become records and how records become address texts. Most tests fill a
 * Call and pass it through the support helper, which hands back the decoded record, so the
 * expected values are what survives storage. One test starts from bytes written by hand instead
 * and follows them through to the finished screen row.
 */
#include "stats/history_record.h"

#include <string>

#include "gtest/gtest.h"
#include "stats/screen_layout.h"
#include "support.h"

namespace brivalto::stats {
namespace {

using testing::decoded;

// The negative duration and the sent count with all its bits set show that both widths are read as
// signed. The received count has four different bytes, so any mix-up in their order changes the
// result.
TEST(HistoryRecord, DecodesTheFieldsLittleEndian) {
  Call c;
  c.year = 1997;
  c.month = 9;
  c.day = 5;
  c.hour = 23;
  c.minute = 59;
  c.zone = 2;
  c.net = 240;
  c.node = 5;
  c.point = 3;
  c.name = "Hub";
  c.duration = -2;
  c.bytes_received = 0x12345678;
  c.bytes_sent = 0xFFFFFFFFLL;  // stored bits read back as -1
  HistoryRecord r = decoded(c);
  EXPECT_EQ(r.year, 1997);
  EXPECT_EQ(r.month, 9);
  EXPECT_EQ(r.day, 5);
  EXPECT_EQ(r.hour, 23);
  EXPECT_EQ(r.minute, 59);
  EXPECT_EQ(r.zone, 2);
  EXPECT_EQ(r.net, 240);
  EXPECT_EQ(r.node, 5);
  EXPECT_EQ(r.point, 3);
  EXPECT_EQ(r.name, "Hub");
  EXPECT_EQ(r.duration, -2);
  EXPECT_EQ(r.bytes_received, 0x12345678);
  EXPECT_EQ(r.bytes_sent, -1);
}

// One record as the mailer stores it, written out byte by byte rather than
// through the project's own encoder, so that a misreading shared by the
// encoder and the reader shows.
// clang-format off
const unsigned char kStoredRecord[] = {
    0xCD, 0x07,              //  0 year 1997
    0x09, 0x00,              //  2 month 9
    0x05, 0x00,              //  4 day 5
    0x17, 0x00,              //  6 hour 23
    0x3B, 0x00,              //  8 minute 59
    0xEE, 0xEE,              // 10 not used
    0x02, 0x00,              // 12 zone 2
    0xF0, 0x00,              // 14 net 240
    0x02, 0x01,              // 16 node 258
    0x03, 0x00,              // 18 point 3
    0x19,                    // 20 name length 25
    'B', 'r', 'i', 'v', 'a', 'l', 't', 'o', ' ',                 // 21 the name's 25 characters
    'T', 'e', 's', 't', 'b', 'o', 'x', ' ',                      // 30
    'N', 'o', 'r', 'd', '-', 'O', 's', 't',                      // 38
    0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC,  // 46 to 89 not used
    0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC,
    0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC,
    0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC,
    0xCC, 0xCC, 0xCC, 0xCC,
    0x8D, 0x0E,              // 90 duration 3725 seconds
    0x87, 0xD6, 0x12, 0x00,  // 92 received 1234567 bytes
    0x00, 0xF8, 0xFF, 0xFF,  // 96 sent -2048 bytes
    0xEE, 0xEE,              // 100 not used
};
// clang-format on
static_assert(sizeof kStoredRecord == kHistoryRecordSize);

// Node 258 is stored as 02 01 and would read as 513 with its bytes swapped. The unused stretches
// hold filler other than zero, so a field read from a wrong offset there gives a visibly wrong
// value.
TEST(HistoryRecord, HandWrittenRecord) {
  HistoryRecord r = decode_history_record(kStoredRecord);
  EXPECT_EQ(r.year, 1997);
  EXPECT_EQ(r.month, 9);
  EXPECT_EQ(r.day, 5);
  EXPECT_EQ(r.hour, 23);
  EXPECT_EQ(r.minute, 59);
  EXPECT_EQ(r.zone, 2);
  EXPECT_EQ(r.net, 240);
  EXPECT_EQ(r.node, 258);
  EXPECT_EQ(r.point, 3);
  EXPECT_EQ(r.name, "Brivalto Testbox Nord");  // 21 of the 25
  EXPECT_EQ(r.duration, 3725);
  EXPECT_EQ(r.bytes_received, 1234567);
  EXPECT_EQ(r.bytes_sent, -2048);
  EXPECT_EQ(format_address(r).view(), "2:240/258.3");

  // 62 whole minutes, -2 kB sent, 1205 kB received.
  std::string row;
  // Fractions are dropped: 3725 / 60 is about 62.08 and shows as 62, 1234567 / 1024 is about
  // 1205.6 and shows as 1205. The sent count stands before the received one in the row.
  screen_call_row(r, format_address(r).view(), row);
  EXPECT_EQ(row,
            "\x1b[0m\x1b[1m\x1b[34m\x1b[44m\xB3\x1b[0m\x1b[37m\x1b[44m"
            "05.09  23:59 "
            "\x1b[1mBrivalto Testbox Nord"
            "\x1b[0m\x1b[37m\x1b[44m  2:240/258.3       "
            "\x1b[1m62  "
            "   -2 \x1b[0m\x1b[37m\x1b[44mkB  "
            "\x1b[1m 1205 \x1b[0m\x1b[37m\x1b[44mkB\x1b[34m\x1b[1m\xB3\x1b[30m\xDB\x1b[0m\r\n");
}

TEST(HistoryRecord, UsesAtMostTwentyOneNameCharacters) {
  const std::string thirty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";
  struct Case {
    std::string name;
    int length;
    std::string used;
  };
  // The stored length decides, not the text: 2 cuts "Kurz" to "Ku", and 0 gives an empty name
  // although characters are stored. Lengths 30 and 255 both end at the limit of 21.
  const Case cases[] = {
      {thirty, 30, thirty.substr(0, 21)},  {"Box", 3, "Box"}, {"Box", 0, ""},
      {thirty, 255, thirty.substr(0, 21)}, {"Kurz", 2, "Ku"},
  };
  for (const Case& k : cases) {
    Call c;
    c.name = k.name;
    // Set apart from the name so that the two can disagree.
    c.name_length = k.length;
    EXPECT_EQ(decoded(c).name, k.used) << k.length;
  }
}

TEST(HistoryRecord, AddressText) {
  struct Case {
    int zone, net, node, point;
    std::string text;
  };
  // 65535 does not fit a signed 16-bit field: its bits FF FF read back as -1. As a point this is
  // not 0, so the text still gets its suffix, ".-1". Only a point of exactly 0 leaves the suffix
  // out.
  const Case cases[] = {
      {2, 240, 5, 0, "2:240/5"},
      {2, 240, 5, 3, "2:240/5.3"},
      {2, 65535, 5, 0, "2:-1/5"},
      {-1, -2, -3, -4, "-1:-2/-3.-4"},
      {32767, -32768, 0, 65535, "32767:-32768/0.-1"},
  };
  for (const Case& k : cases) {
    Call c;
    c.zone = k.zone;
    c.net = k.net;
    c.node = k.node;
    c.point = k.point;
    EXPECT_EQ(format_address(decoded(c)).view(), k.text);
  }
}

}  // namespace
}  // namespace brivalto::stats
