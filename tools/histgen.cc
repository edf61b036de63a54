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

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--count") {
    long count = std::strtol(argv[2], nullptr, 10);
    if (count < 0) return usage();
    return brivalto::write_generated_history(argv[3], count) ? 0 : 1;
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
