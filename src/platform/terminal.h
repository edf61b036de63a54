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

}  // namespace brivalto::platform

#endif  // BRIVALTO_PLATFORM_TERMINAL_H_
