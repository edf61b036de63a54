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
  void write_error(std::string_view) override {}
  void clear_screen() override {}
  std::vector<std::string> writes;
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

}  // namespace
}  // namespace brivalto::console
