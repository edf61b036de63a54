/*
 * Checks that control bytes, ESC and NUL come through unchanged, while high bytes become two or
 * three UTF-8 bytes: 0x99 gives C3 96.
 */
#include "console/cp437.h"

#include <string>

#include "gtest/gtest.h"

namespace brivalto::console {
namespace {

TEST(Cp437, TextKeepsControlsAndTranscodesTheRest) {
  EXPECT_EQ(cp437_to_utf8("\x99"
                          "ffne\r\n"),
            "\xC3\x96"
            "ffne\r\n");
  EXPECT_EQ(cp437_to_utf8("\x1b[2J\xDA\xC4\xBF"), "\x1b[2J\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90");
  EXPECT_EQ(cp437_to_utf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

}  // namespace
}  // namespace brivalto::console
