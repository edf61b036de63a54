// brivalto-histgen: writes a mailer history file.
//
//   brivalto-histgen OUTPUT < CALLS      one record per line of CALLS
//   brivalto-histgen --count N OUTPUT    N generated calls, for benchmarks
//
// A CALLS line reads "YYYY-MM-DD HH:MM ADDRESS SECONDS SENT RECEIVED NAME";
// empty lines and lines starting with '#' are passed over. Keep in mind that
// the tool never lists a file's first record.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "history_writer.h"

namespace {

int usage() {
  std::cerr << "usage: brivalto-histgen OUTPUT < CALLS\n"
               "       brivalto-histgen --count N OUTPUT\n";
  return 2;
}

// Deterministic calls: same N, same file.
brivalto::Call generated_call(long i) {
  brivalto::Call c;
  c.year = 2026;
  c.month = static_cast<int>(1 + i % 12);
  c.day = static_cast<int>(1 + i % 28);
  c.hour = static_cast<int>(i % 24);
  c.minute = static_cast<int>(i % 60);
  c.zone = 2;
  c.net = static_cast<int>(200 + i % 50);
  c.node = static_cast<int>(i % 1000);
  c.point = static_cast<int>(i % 3);
  c.name = "Generated System " + std::to_string(i % 997);
  c.duration = static_cast<int>(i % 3600);
  c.bytes_sent = (i * 7919) % 2000000;
  c.bytes_received = (i * 104729) % 3000000;
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--count") {
    long count = std::strtol(argv[2], nullptr, 10);
    if (count < 0) return usage();
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    std::string block;
    for (long i = 0; i < count; ++i) {
      block += brivalto::encode_call(generated_call(i));
      if (block.size() >= (1u << 20)) {
        out << block;
        block.clear();
      }
    }
    out << block;
    out.close();
    return out ? 0 : 1;
  }
  if (argc != 2) return usage();

  std::string history;
  std::string line;
  int number = 0;
  while (std::getline(std::cin, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.front() == '#') continue;
    brivalto::Call call;
    if (!brivalto::parse_call(line, call)) {
      std::cerr << "brivalto-histgen: line " << number << " is not a call: " << line << "\n";
      return 1;
    }
    history += brivalto::encode_call(call);
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << history;
  out.close();
  return out ? 0 : 1;
}
