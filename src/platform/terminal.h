// Standard output and standard error, and whether a person reads them.
#ifndef BRIVALTO_PLATFORM_TERMINAL_H_
#define BRIVALTO_PLATFORM_TERMINAL_H_

#include <string_view>

namespace brivalto::platform {

bool stdout_is_terminal();
bool stderr_is_terminal();
// Whether the user's locale (LC_ALL, LC_CTYPE, LANG) encodes text as UTF-8.
// Always on Windows, whose console takes Unicode whatever its code page.
bool locale_uses_utf8();
// Write all bytes; a closed stream is not an error here.
void write_stdout(std::string_view bytes);
void write_stderr(std::string_view bytes);

// A console window that has no escape sequences, as Windows' consoles
// before Windows 10 have none, with the two things it is asked to do. The
// Windows terminal gives standard output and error one when they are a
// console; console/console_emulation.h turns the tool's bytes into calls.
class ConsoleWindow {
 public:
  virtual ~ConsoleWindow() = default;
  // Shows UTF-16 text at the cursor.
  virtual void write_wide(std::u16string_view text) = 0;
  // Puts the cursor at the top left, blanking every cell first when
  // `blank`.
  virtual void clear(bool blank) = 0;
};

}  // namespace brivalto::platform

#endif  // BRIVALTO_PLATFORM_TERMINAL_H_
