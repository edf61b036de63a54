// The brivalto executable: the run with the real clock and standard output.
#include <string>
#include <vector>

#include "app/run.h"
#include "app/today.h"
#include "console/console.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  brivalto::platform::keep_running_on_write_signals();
  brivalto::Today today = brivalto::today_from_clock();
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  brivalto::StandardOutput console;
  return brivalto::run(arguments, today, console);
}
