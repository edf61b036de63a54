// The process on Windows: error boxes, standard handles, the console's
// termination events, the wide command line.
#include "platform/windows_preamble_win32.h"
// windows.h first: shellapi.h needs its types.
#include <shellapi.h>

#include <memory>

#include "platform/local_memory_win32.h"
#include "platform/process.h"
#include "platform/termination_win32.h"
#include "platform/win32_text.h"

namespace brivalto::platform {

namespace {

void (*ending_hook)() = nullptr;

// Ctrl-C, Ctrl-Break or a closing console window end the process on a
// thread of their own. The lock keeps them from seeing a temporary file
// half made or half forgotten.
BOOL WINAPI end_on_console_event(DWORD) {
  ::AcquireSRWLockExclusive(&termination_lock);
  if (ending_hook != nullptr) ending_hook();
  ::ReleaseSRWLockExclusive(&termination_lock);
  return FALSE;  // on to the default handler, which ends the process
}

}  // namespace

void prepare_process(void (*before_ending)()) {
  // A drive without a disk fails the open instead of asking on the screen.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // A standard handle left stale by the parent could come back as one of
  // the run's files; it is put on the null device. A missing one (null) is
  // harmless: writes to it fail.
  for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    HANDLE handle = ::GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) continue;
    // GetFileType also knows the console handles of older Windows, which
    // are no kernel handles.
    ::SetLastError(NO_ERROR);
    if (::GetFileType(handle) != FILE_TYPE_UNKNOWN || ::GetLastError() == NO_ERROR) continue;
    HANDLE null_device =
        ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    ::SetStdHandle(which, null_device != INVALID_HANDLE_VALUE ? null_device : nullptr);
  }
  ending_hook = before_ending;
  ::SetConsoleCtrlHandler(end_on_console_event, TRUE);
}

std::vector<std::string> command_line_arguments(int argc, char** argv) {
  // The wide command line has every character the user typed; argv only
  // those of the ANSI code page, and in its bytes.
  int count = 0;
  const LocalMemory<LPWSTR> wide(::CommandLineToArgvW(::GetCommandLineW(), &count));
  if (!wide) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(to_oem(wide.get()[i]));
  return arguments;
}

}  // namespace brivalto::platform
