// Started by the Ctrl-C test: prepares the process as the tool does, opens
// a screen for replacing, writes part of it and then sends itself a console
// event, as a sysop pressing Ctrl-C or Ctrl-Break would. With "hold" it
// waits instead, a run in the middle of writing, until it is killed.
//
//   brivalto_interrupted_win32 SCREEN c|break|hold
//
// Exit status 0 or the system's status for an interrupted process when the
// event ended it; 97 when there was no temporary file to lose, 98 when the
// screen could not be opened, 96 when the event cannot be sent, 99 when
// the process lived on.
#include <string>

#include "files/pending_removals.h"
#include "files/replacing_file.h"
#include "platform/process.h"
#include "platform/scoped_handle_win32.h"
#include "platform/windows_preamble_win32.h"

namespace {

// Whether the screen's directory holds anything besides the screen.
bool temporary_file_exists(const std::string& screen) {
  std::string pattern = screen.substr(0, screen.find_last_of("\\/") + 1) + ".*.tmp";
  WIN32_FIND_DATAA found;
  return brivalto::platform::ScopedFind(::FindFirstFileA(pattern.c_str(), &found)).valid();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  brivalto::platform::prepare_process(brivalto::files::pending_removals::remove_all_at_termination);
  brivalto::files::RunFiles run(brivalto::platform::system_file_system());
  brivalto::files::ReplacingFile screen(run);
  if (!screen.open(argv[1])) return 98;
  screen.write("halb geschrieben\r\n");
  if (!temporary_file_exists(argv[1])) return 97;
  if (std::string(argv[2]) == "hold") {
    ::Sleep(60000);
    return 99;
  }
  DWORD event = std::string(argv[2]) == "break" ? CTRL_BREAK_EVENT : CTRL_C_EVENT;
  // Started without a console of its own, it makes one, so that the event
  // reaches this process and no other.
  ::SetConsoleCtrlHandler(nullptr, FALSE);
  if (!::GenerateConsoleCtrlEvent(event, 0)) {
    ::FreeConsole();
    ::AllocConsole();
    ::SetConsoleCtrlHandler(nullptr, FALSE);
    if (!::GenerateConsoleCtrlEvent(event, 0)) return 96;
  }
  ::Sleep(10000);
  return 99;
}
