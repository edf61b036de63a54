/*
 * Returns a name unchanged when it is not empty and holds only listed characters, and otherwise
 * quotes it, doubly where a backslash separates paths, singly elsewhere.
 */
#include "console/shell_word.h"

#include <algorithm>

namespace brivalto::console {

std::string shell_word(const platform::FileSystem& fs, std::string_view name) {
  const bool windows = fs.is_separator('\\');
  const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [&](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("._-/+=:,@%").find(c) != std::string_view::npos ||
           (windows && c == '\\');
  });
  if (plain) return std::string(name);
  if (windows) return '"' + std::string(name) + '"';
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote closes them, adds an escaped one and
  // reopens them: it's becomes 'it'\''s'.
  for (char c : name) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace brivalto::console
