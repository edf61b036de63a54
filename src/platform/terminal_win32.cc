// Standard streams on Windows. A console shows UTF-16 and is written with
// the console functions; files and pipes get the bytes as they are.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/terminal.h"
#include "platform/win32_text.h"

namespace brivalto::platform {

namespace {

// One WriteFile moves at most this much.
constexpr std::size_t kIoChunk = std::size_t{1} << 30;

bool write_all(HANDLE handle, const char* data, std::size_t size) {
  while (size > 0) {
    DWORD chunk = static_cast<DWORD>(std::min(size, kIoChunk));
    DWORD written = 0;
    if (!::WriteFile(handle, data, chunk, &written, nullptr) || written == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

// A console shows UTF-16, whatever its code page. The text arrives as
// UTF-8 (see locale_uses_utf8), or as code page 437 from a caller that did
// not transcode.
//
// The two sequences the tool sends to clear the screen, ESC[2J and ESC[H,
// are done with the console functions rather than passed on: a console
// interprets escape sequences only with virtual terminal processing, which
// consoles before Windows 10 do not have and which, once switched on, stays
// on for the programs the console runs after this one.
void clear_console(HANDLE console) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!::GetConsoleScreenBufferInfo(console, &info)) return;
  DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  COORD origin = {0, 0};
  DWORD done = 0;
  ::FillConsoleOutputCharacterW(console, L' ', cells, origin, &done);
  ::FillConsoleOutputAttribute(console, info.wAttributes, cells, origin, &done);
  ::SetConsoleCursorPosition(console, origin);
}

void write_console_text(HANDLE console, std::wstring_view text) {
  while (!text.empty()) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size(), 8192));
    DWORD written = 0;
    if (!::WriteConsoleW(console, text.data(), chunk, &written, nullptr) || written == 0) return;
    text.remove_prefix(written);
  }
}

void write_console(HANDLE console, std::string_view bytes) {
  std::wstring wide = to_wide(CP_UTF8, MB_ERR_INVALID_CHARS, bytes);
  if (wide.empty() && !bytes.empty()) wide = to_wide(437, 0, bytes);
  std::wstring_view text(wide);
  constexpr std::wstring_view kClear = L"\x1b[2J";
  constexpr std::wstring_view kHome = L"\x1b[H";
  for (;;) {
    std::size_t escape = text.find(L"\x1b[");
    write_console_text(console, text.substr(0, escape));
    if (escape == std::wstring_view::npos) return;
    text.remove_prefix(escape);
    if (text.substr(0, kClear.size()) == kClear) {
      clear_console(console);
      text.remove_prefix(kClear.size());
    } else if (text.substr(0, kHome.size()) == kHome) {
      COORD origin = {0, 0};
      ::SetConsoleCursorPosition(console, origin);
      text.remove_prefix(kHome.size());
    } else {
      write_console_text(console, text.substr(0, 2));
      text.remove_prefix(2);
    }
  }
}

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

void write_standard(DWORD which, std::string_view bytes) {
  HANDLE handle = ::GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  if (is_console(handle))
    write_console(handle, bytes);
  else
    write_all(handle, bytes.data(), bytes.size());
}

}  // namespace

bool stdout_is_terminal() { return is_console(::GetStdHandle(STD_OUTPUT_HANDLE)); }
bool stderr_is_terminal() { return is_console(::GetStdHandle(STD_ERROR_HANDLE)); }

// A console takes Unicode whatever its code page, so text for it is handed
// over as UTF-8 and written as UTF-16. Files and pipes get the bytes as they
// are.
bool locale_uses_utf8() { return true; }

void write_stdout(std::string_view bytes) { write_standard(STD_OUTPUT_HANDLE, bytes); }
void write_stderr(std::string_view bytes) { write_standard(STD_ERROR_HANDLE, bytes); }

}  // namespace brivalto::platform
