// Reading the configuration where only a POSIX system can make a read fail.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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
  // Some systems refuse to open it at all, or let its first page be read.
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) GTEST_SKIP() << path << " cannot be opened here: " << std::strerror(errno);
  char byte;
  ssize_t got = ::read(fd, &byte, 1);
  ::close(fd);
  if (got >= 0) GTEST_SKIP() << "reading " << path << " does not fail here";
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
