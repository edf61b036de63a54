// Standard streams on Windows. A console shows UTF-16 and is written with
// the console functions; files and pipes get the bytes as they are.
#include <algorithm>
#include <string>

#include "platform/terminal.h"
#include "platform/windows_preamble_win32.h"
#include "platform/write_all_win32.h"

namespace brivalto::platform {

namespace {

// A console window: UTF-16 text, whatever its code page, and the screen
// cleared with the console functions. What the tool's bytes and escape
// sequences become there is the WindowWriter's the console layer hands in.
class Win32ConsoleWindow final : public ConsoleWindow {
 public:
  explicit Win32ConsoleWindow(HANDLE console) : console_(console) {}

  void write_wide(std::u16string_view text) override {
    const std::wstring wide(text.begin(), text.end());
    std::wstring_view rest(wide);
    while (!rest.empty()) {
      DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 8192));
      DWORD written = 0;
      if (!::WriteConsoleW(console_, rest.data(), chunk, &written, nullptr) || written == 0) return;
      rest.remove_prefix(written);
    }
  }

  void clear(bool blank) override {
    COORD origin = {0, 0};
    if (blank) {
      CONSOLE_SCREEN_BUFFER_INFO info;
      if (!::GetConsoleScreenBufferInfo(console_, &info)) return;
      DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
      DWORD done = 0;
      ::FillConsoleOutputCharacterW(console_, L' ', cells, origin, &done);
      ::FillConsoleOutputAttribute(console_, info.wAttributes, cells, origin, &done);
    }
    ::SetConsoleCursorPosition(console_, origin);
  }

 private:
  HANDLE console_;
};

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

void write_standard(DWORD which, std::string_view bytes, WindowWriter on_window) {
  HANDLE handle = ::GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  if (is_console(handle)) {
    Win32ConsoleWindow window(handle);
    on_window(window, bytes);
  } else {
    write_all(handle, bytes.data(), bytes.size());
  }
}

}  // namespace

bool stdout_is_terminal() { return is_console(::GetStdHandle(STD_OUTPUT_HANDLE)); }
bool stderr_is_terminal() { return is_console(::GetStdHandle(STD_ERROR_HANDLE)); }

// A console takes Unicode whatever its code page, so text for it is handed
// over as UTF-8 and written as UTF-16. Files and pipes get the bytes as they
// are.
bool locale_uses_utf8() { return true; }

void write_stdout(std::string_view bytes, WindowWriter on_window) {
  write_standard(STD_OUTPUT_HANDLE, bytes, on_window);
}
void write_stderr(std::string_view bytes, WindowWriter on_window) {
  write_standard(STD_ERROR_HANDLE, bytes, on_window);
}

}  // namespace brivalto::platform
