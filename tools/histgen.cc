// brivalto-histgen: writes a mailer history file. A build tool for the
// examples, the tests and the benchmark; run with --help for its usage.
#include <charconv>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history_writer.h"

namespace {

constexpr std::string_view kUsage =
    "usage: brivalto-histgen [--count N] [--] OUTPUT\n"
    "\n"
    "Writes OUTPUT as a mailer history file of 102-byte records.\n"
    "\n"
    "  brivalto-histgen OUTPUT < CALLS     one record per line of CALLS\n"
    "  brivalto-histgen --count N OUTPUT   N generated calls, for benchmarks\n"
    "  brivalto-histgen -h | --help        this text\n"
    "\n"
    "A CALLS line reads \"YYYY-MM-DD HH:MM ADDRESS SECONDS SENT RECEIVED NAME\",\n"
    "with ADDRESS as zone:net/node or zone:net/node.point and SENT and RECEIVED\n"
    "in bytes. Empty lines and lines starting with '#' are passed over. brivalto\n"
    "never lists the first record of a history file. \"--\" ends the options, for\n"
    "an OUTPUT whose name starts with '-'.\n";

// Exit statuses: 1 for a bad CALLS line or a file that cannot be written,
// 2 for a wrong command line.
int wrong_use(std::string_view reason) {
  std::cerr << "brivalto-histgen: " << reason << "\n" << kUsage;
  return 2;
}

int cannot_write(const std::string& path) {
  std::cerr << "brivalto-histgen: cannot write " << path << "\n";
  return 1;
}

// Accepts only a whole, non-negative decimal number. from_chars stops at the first character that
// is not a digit, so "12x" leaves end short of the text and is refused, as are an empty text, a
// value too large for 64 bits and "-5". Zero passes.
std::optional<std::int64_t> count_of(std::string_view text) {
  std::int64_t count = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (error != std::errc() || end != text.data() + text.size() || count < 0) return std::nullopt;
  return count;
}

int write_generated(std::int64_t count, const std::string& path) {
  return brivalto::write_generated_history(path, count) ? 0 : cannot_write(path);
}

int write_from_calls(std::istream& calls, const std::string& path) {
  // All lines are checked before the file is touched.
  std::string history;
  std::string line;
  int number = 0;
  while (std::getline(calls, line)) {
    // Passed-over lines count too, so the number in the message is the line's place in the input.
    ++number;
    // getline drops only the line feed. The carriage return of a CRLF line would otherwise end up
    // in the call's name, and a blank line would not look empty.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.front() == '#') continue;
    brivalto::Call call;
    if (!brivalto::parse_call(line, call)) {
      std::cerr << "brivalto-histgen: line " << number << " is not a call: " << line << "\n";
      return 1;
    }
    // Gathered in memory, so a bad line further down returns 1 with an existing output still as it
    // was.
    history += brivalto::encode_call(call);
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << history;
  // Closing writes out what is still buffered, so a failure there shows in the stream's state
  // before the exit status is chosen from it.
  out.close();
  return out ? 0 : cannot_write(path);
}

}  // namespace

int main(int argc, char** argv) {
  // argc may be 0, and then there is no program name to step over. The views point into argv,
  // which lasts as long as main.
  std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::optional<std::int64_t> count;
  std::vector<std::string> outputs;
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view a = arguments[i];
    // An empty argument has no first character to look at and counts as an output. After "--" even
    // "--count" is a file name.
    if (options_ended || a.empty() || a.front() != '-') {
      outputs.emplace_back(a);
    } else if (a == "--") {
      options_ended = true;
    } else if (a == "-h" || a == "--help") {
      std::cout << kUsage;
      return std::cout.flush() ? 0 : 1;
    } else if (a == "--count") {
      // The assignment inside the condition stores the number as it tests it, after making sure
      // that a next argument exists. Given twice, the last --count holds.
      if (i + 1 == arguments.size() || !(count = count_of(arguments[i + 1])))
        return wrong_use("--count needs a number");
      // Steps over the number, which would otherwise be taken for an output name.
      ++i;
    } else {
      // Taken as a file name, an option would silently become one.
      return wrong_use("unknown option " + std::string(a));
    }
  }
  if (outputs.size() != 1) return wrong_use("one OUTPUT file is needed");
  // Tests whether a count was given, not its value: --count 0 writes an empty file instead of
  // waiting for calls on standard input.
  if (count) return write_generated(*count, outputs.front());
  return write_from_calls(std::cin, outputs.front());
}
