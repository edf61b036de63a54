#include "console/console.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace brivalto::console {
namespace {

// Keeps each write apart.
class WritesConsole : public Console {
 public:
  void write(std::string_view cp437) override { writes.emplace_back(cp437); }
  void write_error(std::string_view cp437) override { errors.emplace_back(cp437); }
  void clear_screen() override {}
  std::vector<std::string> writes;
  std::vector<std::string> errors;
};

// Progress kept apart from the messages.
class ProgressConsole : public WritesConsole {
 public:
  void write_progress(std::string_view cp437) override { progress.emplace_back(cp437); }
  std::vector<std::string> progress;
};

// A message goes out whole in one write, short or long, its pieces in
// order, NUL bytes and all.
TEST(WriteJoined, OneWriteOfAllPieces) {
  for (std::size_t size : {0u, 1u, 255u, 256u, 257u, 1000u, 70000u}) {
    const std::string first(size / 3, 'a');
    const std::string second(size / 3, '\0');
    const std::string third(size - 2 * (size / 3), 'c');
    WritesConsole console;
    write_joined(console, {first, second, third});
    ASSERT_EQ(console.writes.size(), 1u) << size;
    EXPECT_EQ(console.writes[0], first + second + third) << size;
  }
  WritesConsole console;
  write_joined(console, {});
  EXPECT_EQ(console.writes, std::vector<std::string>{""});
}

// Progress is what its caller says it is, whatever its words begin with;
// a console that does not tell it apart writes it as a message.
TEST(WriteJoined, ProgressIsWhatTheCallerCallsProgress) {
  const std::string line = "   Konfiguration einlesen\r\n";
  const std::string message = "Unbekanntes Keyword: x\r\n";
  ProgressConsole apart;
  write_progress_joined(apart, {line.substr(0, 3), line.substr(3)});
  write_joined(apart, {" ", message});
  apart.write_progress(message);
  EXPECT_EQ(apart.progress, (std::vector<std::string>{line, message}));
  EXPECT_EQ(apart.writes, std::vector<std::string>{" " + message});
  WritesConsole plain;
  write_progress_joined(plain, {line});
  plain.write_progress(message);
  EXPECT_EQ(plain.writes, (std::vector<std::string>{line, message}));
  EXPECT_TRUE(plain.errors.empty());
}

}  // namespace
}  // namespace brivalto::console
