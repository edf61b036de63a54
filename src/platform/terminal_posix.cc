// Standard streams and the locale on POSIX systems.
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <string>

#include "platform/terminal.h"
#include "platform/write_all_posix.h"

namespace brivalto::platform {

namespace {

// Ignores case and hyphens, so "de_DE.UTF-8" becomes "de_de.utf8" and matches, as plain "utf8"
// does.
bool names_utf8(const char* name) {
  if (name == nullptr) return false;
  std::string lower;
  for (const char* p = name; *p != '\0'; ++p) {
    char c = *p;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != '-') lower += c;
  }
  return lower.find("utf8") != std::string::npos;
}

}  // namespace

bool stdout_is_terminal() { return ::isatty(STDOUT_FILENO) == 1; }
bool stderr_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

bool locale_uses_utf8() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  // Copied, because a later setlocale call may overwrite the string it returned.
  std::string saved = current != nullptr ? current : "C";
  bool utf8 = false;
  // Loads the locale the environment names; nl_langinfo reads the current one, so it must be asked
  // before the restore below.
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    utf8 = names_utf8(::nl_langinfo(CODESET));
  } else {
    // The named locale is not installed: its name still tells the encoding.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* value = std::getenv(variable);
      // The first variable that is set and not empty decides, even when a later one names UTF-8.
      if (value != nullptr && *value != '\0') {
        utf8 = names_utf8(value);
        break;
      }
    }
  }
  // The locale is process-wide, so callers get back the one they had.
  std::setlocale(LC_CTYPE, saved.c_str());
  return utf8;
}

// A terminal here takes escape sequences itself: no window to write to.
void write_stdout(std::string_view bytes, WindowWriter) {
  write_all(STDOUT_FILENO, bytes.data(), bytes.size());
}
void write_stderr(std::string_view bytes, WindowWriter) {
  write_all(STDERR_FILENO, bytes.data(), bytes.size());
}

}  // namespace brivalto::platform
