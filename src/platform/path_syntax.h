// How a system spells paths and names, as plain values and pure functions,
// so that the rules of every system are built and tested on every host.
#ifndef BRIVALTO_PLATFORM_PATH_SYNTAX_H_
#define BRIVALTO_PLATFORM_PATH_SYNTAX_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace brivalto::platform {

// One system's spelling of paths. Whether two names are the same stays a
// verb of the file system: Windows asks the system to fold their case.
struct PathSyntax {
  // Whether `c` separates the names of a path ('/'; on Windows '\' too).
  bool (*is_separator)(char c);
  // How long the root that begins `path` is ("/", "C:\", "C:"; 0 for a
  // relative path).
  std::size_t (*root_length)(std::string_view path);
  // The name a file created as `name` gets (Windows drops the blanks and
  // dots that end it).
  std::string (*name_as_created)(std::string_view name);
  // The longest name a folder holds, in bytes.
  std::size_t name_limit;
  // The separator the system writes itself.
  char separator;
};

const PathSyntax& posix_path_syntax();
const PathSyntax& windows_path_syntax();

// Windows' rules, for any character type: the configuration's bytes and
// the system's UTF-16 alike.
namespace windows_paths {

template <typename Char>
bool is_separator_of(Char c) {
  return c == Char('\\') || c == Char('/');
}

template <typename Char>
std::size_t separator_from(std::basic_string_view<Char> path, std::size_t from) {
  for (std::size_t at = from; at < path.size(); ++at)
    if (is_separator_of(path[at])) return at;
  return std::basic_string_view<Char>::npos;
}

// Whether `word` is `ascii`, without case.
template <typename Char>
bool is_word(std::basic_string_view<Char> word, std::string_view ascii) {
  if (word.size() != ascii.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    Char c = word[i];
    if (c >= Char('A') && c <= Char('Z')) c = static_cast<Char>(c - Char('A') + Char('a'));
    if (c != static_cast<Char>(ascii[i])) return false;
  }
  return true;
}

template <typename Char>
bool is_drive(std::basic_string_view<Char> p) {
  return p.size() >= 2 && p[1] == Char(':') &&
         ((p[0] >= Char('A') && p[0] <= Char('Z')) || (p[0] >= Char('a') && p[0] <= Char('z')));
}

// "\\.\" (devices) and "\\?\" (paths as spelled).
template <typename Char>
bool has_device_prefix(std::basic_string_view<Char> p) {
  return p.size() >= 4 && is_separator_of(p[0]) && is_separator_of(p[1]) &&
         (p[2] == Char('.') || p[2] == Char('?')) && is_separator_of(p[3]);
}

// "\\server\share\" from `at`, where the server's name begins.
template <typename Char>
std::size_t share_end(std::basic_string_view<Char> p, std::size_t at) {
  const std::size_t server = separator_from(p, at);
  if (server == std::basic_string_view<Char>::npos) return p.size();
  const std::size_t share = separator_from(p, server + 1);
  return share == std::basic_string_view<Char>::npos ? p.size() : share + 1;
}

// How far the folder a path begins at goes: "C:\", "C:" (the drive's
// current folder), "\" (the current drive's root), "\\server\share\".
// After "\\.\" or "\\?\": a drive, "UNC\server\share\", a volume's name;
// the pipes' folder with all of the path but the last name (a pipe's name
// may hold backslashes); or the prefix alone before a device's name
// ("\\.\NUL").
template <typename Char>
std::size_t root_length_of(std::basic_string_view<Char> p) {
  using View = std::basic_string_view<Char>;
  if (p.size() >= 2 && is_separator_of(p[0]) && is_separator_of(p[1])) {
    if (!has_device_prefix(p)) return share_end(p, 2);
    const std::size_t end = separator_from(p, 4);
    const View first = p.substr(4, end == View::npos ? View::npos : end - 4);
    if (is_word(first, "unc")) return end == View::npos ? p.size() : share_end(p, end + 1);
    if (is_word(first, "pipe")) {
      std::size_t last = p.size();
      while (last > 4 && !is_separator_of(p[last - 1])) --last;
      return last;
    }
    if (end == View::npos) return is_drive(first) && first.size() == 2 ? p.size() : 4;
    return end + 1;
  }
  if (!p.empty() && is_separator_of(p[0])) return 1;
  if (is_drive(p)) return p.size() >= 3 && is_separator_of(p[2]) ? 3 : 2;
  return 0;
}

// The name Windows stores for `name`: the blanks and dots that end it
// dropped, as every Win32 call drops them, so that the temporary file, the
// leftovers and the screen all go by the same name.
std::string stored_name(std::string_view name);

// Whether a name is one Windows' names cannot take: characters it refuses,
// "NAME:STREAM" (a stream of a file rather than a file; its temporary name
// would make a new file ".NAME"), and a name of blanks and dots alone,
// which Windows takes for the folder itself. Checked here rather than left
// to the system, which under wine takes some of them.
bool is_invalid_name(std::string_view name);

}  // namespace windows_paths

}  // namespace brivalto::platform

#endif  // BRIVALTO_PLATFORM_PATH_SYNTAX_H_
