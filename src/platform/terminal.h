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
class ConsoleWindow;
// What the bytes for a console window become there: the console layer's
// to say, as the layer that knows the tool's text and its escape sequences.
using WindowWriter = void (*)(ConsoleWindow& window, std::string_view bytes);

// Write all bytes; a closed stream is not an error here. Where the stream is
// a console window without escape sequences (Windows), `on_window` writes
// them to it.
void write_stdout(std::string_view bytes, WindowWriter on_window);
void write_stderr(std::string_view bytes, WindowWriter on_window);

// A console window that has no escape sequences, as Windows' consoles
// before Windows 10 have none, with the two things it is asked to do. The
// Windows terminal hands standard output and error as one to the
// WindowWriter when they are a console.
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
