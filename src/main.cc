// The brivalto executable: the run with the real clock and standard output.
#include <string>
#include <vector>

#include "app/run.h"
#include "console/console.h"
#include "date.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  brivalto::platform::prepare_process();
  brivalto::Date today = brivalto::platform::local_date_today();
  std::vector<std::string> arguments = brivalto::platform::command_line_arguments(argc, argv);
  brivalto::StandardStreams console;
  return brivalto::run(arguments, today, console);
}
