#include "platform/path_syntax.h"

#include <algorithm>
#include <climits>

namespace brivalto::platform {

namespace windows_paths {

std::string stored_name(std::string_view name) {
  if (name == "." || name == "..") return std::string(name);
  std::size_t end = name.size();
  while (end > 0 && (name[end - 1] == ' ' || name[end - 1] == '.')) --end;
  return std::string(name.substr(0, end));
}

bool is_invalid_name(std::string_view name) {
  if (name != "." && name != ".." && stored_name(name).empty()) return true;
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || std::string_view("<>:\"|?*").find(c) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace windows_paths

namespace {

// Letters, digits and the marks no shell splits at or expands; `more` is
// taken too.
bool plain_word(std::string_view name, std::string_view more) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [&](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("._-/+=:,@%").find(c) != std::string_view::npos ||
           more.find(c) != std::string_view::npos;
  });
}

bool posix_separator(char c) { return c == '/'; }
std::size_t posix_root_length(std::string_view path) {
  return !path.empty() && path[0] == '/' ? 1 : 0;
}
std::string posix_name_as_created(std::string_view name) { return std::string(name); }
// In single quotes, each one of its own ended, escaped and begun again.
std::string posix_shell_word(std::string_view name) {
  if (plain_word(name, {})) return std::string(name);
  std::string quoted = "'";
  for (char c : name) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

bool windows_separator(char c) { return windows_paths::is_separator_of(c); }
std::size_t windows_root_length(std::string_view path) {
  return windows_paths::root_length_of(path);
}
std::string windows_shell_word(std::string_view name) {
  if (plain_word(name, "\\")) return std::string(name);
  return '"' + std::string(name) + '"';
}

}  // namespace

const PathSyntax& posix_path_syntax() {
  // The host's NAME_MAX where it has one; built elsewhere for the tests.
#ifdef NAME_MAX
  constexpr std::size_t limit = NAME_MAX;
#else
  constexpr std::size_t limit = 255;
#endif
  static const PathSyntax syntax{.is_separator = posix_separator,
                                 .root_length = posix_root_length,
                                 .name_as_created = posix_name_as_created,
                                 .name_limit = limit,
                                 .separator = '/',
                                 .foreign_separator = '\\',
                                 .shell_word = posix_shell_word};
  return syntax;
}

const PathSyntax& windows_path_syntax() {
  static const PathSyntax syntax{.is_separator = windows_separator,
                                 .root_length = windows_root_length,
                                 .name_as_created = windows_paths::stored_name,
                                 .name_limit = 255,
                                 .separator = '\\',
                                 .foreign_separator = '\0',
                                 .shell_word = windows_shell_word};
  return syntax;
}

}  // namespace brivalto::platform
