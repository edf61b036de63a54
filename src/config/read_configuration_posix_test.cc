// Reading the configuration where only a POSIX system can make a read fail.
#include <string>

#include "captured_console.h"
#include "config/read_configuration.h"
#include "gtest/gtest.h"
#include "support.h"

namespace brivalto {
namespace {

TEST(ReadConfiguration, ReadErrorIsAFailureNotAShortFile) {
  // Opening works, but reading the process's own unmapped first page fails.
  const std::string path = "/proc/self/mem";
  if (!testing::exists(path)) GTEST_SKIP() << "no " << path << " to fail a read";
  Settings settings;
  CapturedConsole console;
  EXPECT_FALSE(read_configuration(path, settings, console));
  EXPECT_EQ(console.text, "   Konfiguration einlesen\r\n\r\n!!! Fehler beim \x99" "ffnen der "
                          "Konfigurationsdatei:\r\n    /proc/self/mem\r\n\r\n");
  EXPECT_EQ(console.errors,
            "   Grund: Ein-/Ausgabefehler, Datentr\x84" "ger oder Laufwerk pr\x81" "fen\r\n");
}

}  // namespace
}  // namespace brivalto
