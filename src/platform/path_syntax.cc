/*
 * Gathers each system's path rules into one constant PathSyntax table of function pointers and
 * values, which callers reach by reference. The POSIX entries are written out here; the Windows
 * ones forward to the templates in windows_paths, fixed to char. Nothing here touches the disk.
 */
#include "platform/path_syntax.h"

#include <climits>

namespace brivalto::platform {

namespace windows_paths {

std::string stored_name(std::string_view name) {
  // Trimming would leave these two empty, though they name folders.
  if (name == "." || name == "..") return std::string(name);
  // Blanks and dots go in any mix: "s.ans. ." ends at 5, giving "s.ans", while "..." ends at 0.
  std::size_t end = name.size();
  while (end > 0 && (name[end - 1] == ' ' || name[end - 1] == '.')) --end;
  return std::string(name.substr(0, end));
}

bool is_invalid_name(std::string_view name) {
  if (name != "." && name != ".." && stored_name(name).empty()) return true;
  for (char c : name) {
    // Where char is signed, bytes from 0x80 up are negative and would pass for control characters.
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || std::string_view("<>:\"|?*").find(c) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace windows_paths

namespace {

bool posix_separator(char c) { return c == '/'; }
std::size_t posix_root_length(std::string_view path) {
  return !path.empty() && path[0] == '/' ? 1 : 0;
}
std::string posix_name_as_created(std::string_view name) { return std::string(name); }

bool windows_separator(char c) { return windows_paths::is_separator_of(c); }
std::size_t windows_root_length(std::string_view path) {
  return windows_paths::root_length_of(path);
}

}  // namespace

const PathSyntax& posix_path_syntax() {
  // The host's NAME_MAX where it has one; built elsewhere for the tests.
#ifdef NAME_MAX
  constexpr std::size_t limit = NAME_MAX;
#else
  constexpr std::size_t limit = 255;
#endif
  // Filled by position, so the order must match the fields of PathSyntax.
  static const PathSyntax syntax{posix_separator, posix_root_length, posix_name_as_created, limit,
                                 '/'};
  return syntax;
}

const PathSyntax& windows_path_syntax() {
  static const PathSyntax syntax{windows_separator, windows_root_length, windows_paths::stored_name,
                                 255, '\\'};
  return syntax;
}

}  // namespace brivalto::platform
