// Arbitrary bytes as a history file, with maximal, zeitraum and Date taken
// from the input's first eight bytes, through the whole outgoing run.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "captured_console.h"
#include "fake_file_system.h"
#include "fuzz_support.h"
#include "oracle.h"
#include "stats/write_statistics.h"

using namespace brivalto;

namespace {

// Puts two bytes together low byte first, whatever the host's byte order: 0x34 0x12 gives 0x1234,
// and 0xFF 0xFF gives -1.
std::int16_t take16(const std::uint8_t* p) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

}  // namespace

// Bytes 0 and 1 make the maximum, 2 and 3 the period, 4 the day, 5 the month, 6 and 7 the year;
// the rest is the history. Exactly eight bytes still run, with an empty history.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  Settings settings;
  settings.maximum = take16(data);
  settings.period = take16(data + 2);
  // Today as a clock gives it: a real day of a real month.
  int year_offset = take16(data + 6) % 130;
  // The remainder keeps the sign of the value read: -32768 % 130 is -8 and becomes 8. Years
  // therefore run from 1970 to 2099.
  if (year_offset < 0) year_offset = -year_offset;
  Date today{static_cast<std::int16_t>(1970 + year_offset),
             static_cast<std::int16_t>(1 + data[5] % 12),
             static_cast<std::int16_t>(1 + data[4] % 31)};
  settings.bbs_name = "Fuzz Box";
  settings.ignore_list = {"2:240/5", "1:1/1.1"};
  // The files lie in memory.
  testing::FakeFileSystem fs;
  fs.add_directory("/box");
  settings.mailer_directory = "/box/";
  settings.outbound_screen = "/box/out.ans";
  // Built from pointer and length, so zero bytes stay in the history instead of ending it.
  const std::string history(reinterpret_cast<const char*>(data + 8), size - 8);
  fs.add_file("/box/outbound.his", history);

  CapturedConsole console;
  files::RunFiles run(fs);
  keep_from_screens(settings, "", run);
  const ListingRule listing(settings, today);
  fuzz::check(write_statistics(Direction::kOutgoing, {settings, today, listing}, console, run),
              "run succeeds");
  // A temporary file left behind would add a name and fail here.
  fuzz::check(fs.names("/box") == std::vector<std::string>{"out.ans", "outbound.his"},
              "the screen is written and nothing else is left");
  fuzz::check_equal(history, fs.content("/box/outbound.his"), "the history is untouched");
  const std::string screen = fs.content(settings.outbound_screen);

  for (char c : screen) {
    // As a signed char, a byte from 0x80 up would be negative and count as a control byte.
    unsigned char b = static_cast<unsigned char>(c);
    fuzz::check(b >= 0x20 || b == 0x1B || b == '\r' || b == '\n',
                "no control byte reaches a screen");
  }
  std::vector<std::string> lines;
  fuzz::check(fuzz::split_crlf(screen, lines),
              "every CR is followed by LF and every LF preceded by CR");
  // This goes before the subtraction of 7 below, which would wrap around for fewer than seven
  // lines.
  fuzz::check(lines.size() >= 5 + 15 + 2, "at least 15 rows between header and footer");
  const std::size_t rows = lines.size() - 7;
  int call_rows = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    int columns = fuzz::visible_columns(i == 0 ? lines[i].substr(4) : lines[i]);  // after ESC[2J
    bool is_call_row = i >= 5 && i < 5 + rows &&
                       lines[i].find(
                           "\xB3"
                           "\x1b[0m\x1b[37m") != std::string::npos;
    if (is_call_row) {
      ++call_rows;
      fuzz::check(columns >= 79, "a call row covers at least 79 columns");
    } else {
      fuzz::check(columns == 79, "every other line covers exactly 79 columns");
    }
  }
  // The same calls, read and chosen without the system's code.
  fuzz::oracle::Config config;
  config.bbs = settings.bbs_name;
  config.period = settings.period;
  config.maximum = settings.maximum;
  config.ignore = settings.ignore_list.strings();
  const fuzz::oracle::Screen expected =
      fuzz::oracle::screen(true, history, config, {today.year, today.month, today.day});
  fuzz::check(call_rows == expected.rows, "the rows listed are those of the whole-file algorithm");
  // Three calls give 15 rows, 40 calls give 40.
  fuzz::check(rows == static_cast<std::size_t>(call_rows < 15 ? 15 : call_rows),
              "empty rows fill to 15 and no further");
  // Compares the text of the rows too, which the counts above don't see.
  fuzz::check_equal(expected.bytes, screen, "every row says what its record holds");
  return 0;
}
