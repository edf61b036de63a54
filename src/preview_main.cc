// The brivalto-vorschau executable: the preview with the real clock,
// standard output and the system's files.
#include <string>
#include <vector>

#include "app/preview_program.h"
#include "console/console.h"
#include "date.h"
#include "files/pending_removals.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
  // The removal callback is handed over before the program below receives the file system.
  brivalto::platform::prepare_process(brivalto::files::pending_removals::remove_all_at_termination);
  brivalto::Date today = brivalto::platform::local_date_today();
  std::vector<std::string> arguments = brivalto::platform::command_line_arguments(argc, argv);
  brivalto::console::StandardStreams console;
  // Only standard output counts. Redirected to a file or pipe it gives false, and the locale is
  // then not looked at; on Windows it is false even for a console, as locale_uses_utf8() always
  // returns true there.
  const bool terminal_without_utf8 =
      brivalto::platform::stdout_is_terminal() && !brivalto::platform::locale_uses_utf8();
  return brivalto::app::run_preview_program(
      arguments, today, console, brivalto::platform::system_file_system(), terminal_without_utf8);
}
