// Reading the configuration where only a POSIX system can make a read fail.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "captured_console.h"
#include "config/read_configuration.h"
#include "gtest/gtest.h"
#include "support.h"

namespace brivalto::config {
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
  files::RunFiles run(platform::system_file_system());
  EXPECT_FALSE(read_configuration(path, settings, console, run));
  EXPECT_EQ(console.text,
            "   Konfiguration einlesen\r\n\r\n!!! Fehler beim \x99"
            "ffnen der "
            "Konfigurationsdatei:\r\n    /proc/self/mem\r\n\r\n");
  EXPECT_EQ(console.errors,
            "   Grund: Ein-/Ausgabefehler, Datentr\x84"
            "ger oder Laufwerk pr\x81"
            "fen\r\n");
}

// A FIFO is read while a program writes to it (the one nobody writes to is
// in the fault tests, where a run that waits can be stopped).
TEST(ReadConfiguration, NamedPipeWithAWriter) {
  testing::TempDir dir;
  const std::string fifo = dir / "fifo.cfg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A writer that stays until the reader has taken every byte, then goes:
  // the FIFO ends only then.
  testing::TempDir other;
  testing::Mailbox box(other);
  const std::string content = testing::read_file(box.config);
  int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer, content.data(), content.size()), static_cast<ssize_t>(content.size()));
  Settings settings;
  CapturedConsole console;
  bool read = false;
  files::RunFiles run(platform::system_file_system());
  std::thread reader([&] { read = read_configuration(fifo, settings, console, run); });
  for (int waiting = 1; waiting > 0;) {
    if (::ioctl(writer, FIONREAD, &waiting) != 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ::close(writer);
  reader.join();
  EXPECT_TRUE(read);
  EXPECT_EQ(console.errors, "");
  EXPECT_EQ(settings.mailer_directory, box.mailer);
  EXPECT_EQ(settings.bbs_name, "Test Box");
}

}  // namespace
}  // namespace brivalto::config
