#include "stats/history_record.h"

#include "gtest/gtest.h"
#include "support.h"

namespace brivalto {
namespace {

using testing::decoded;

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

TEST(HistoryRecord, UsesAtMostTwentyOneNameCharacters) {
  const std::string thirty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";
  struct Case {
    std::string name;
    int length;
    std::string used;
  };
  const Case cases[] = {
      {thirty, 30, thirty.substr(0, 21)},  {"Box", 3, "Box"}, {"Box", 0, ""},
      {thirty, 255, thirty.substr(0, 21)}, {"Kurz", 2, "Ku"},
  };
  for (const Case& k : cases) {
    Call c;
    c.name = k.name;
    c.name_length = k.length;
    EXPECT_EQ(decoded(c).name, k.used) << k.length;
  }
}

TEST(HistoryRecord, AddressText) {
  struct Case {
    int zone, net, node, point;
    std::string text;
  };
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
}  // namespace brivalto
