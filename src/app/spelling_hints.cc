#include "app/spelling_hints.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "stats/direction.h"
#include "texts.h"

namespace brivalto {

namespace {

// Only A to Z fold, as for the keywords.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upper(std::string_view name) {
  std::string result(name);
  std::transform(result.begin(), result.end(), result.begin(), [](char c) { return upper(c); });
  return result;
}

bool missing(platform::FileSystem& fs, const std::string& path) {
  return fs.kind(path) == platform::FileKind::kMissing;
}

void hint(Console& console, std::string_view words, std::string_view rest = {},
          std::string_view more = {}, std::string_view end = {}) {
  std::string line(text::kHintPlain);
  line += words;
  line += rest;
  line += more;
  line += end;
  line += text::kLineEnd;
  console.write_error(line);
}

}  // namespace

void hint_default_configuration(Console& console, platform::FileSystem& fs) {
  const std::string config(kDefaultConfigFile);
  if (!missing(fs, config)) return;
  const std::string folder = fs.directory_named(config);
  if (folder.empty()) return;
  hint(console, text::kHintDefaultSearched, folder);
  std::vector<std::string> others;
  for (const std::string& other : fs.list(""))
    if (upper(other) == kDefaultConfigFile) others.push_back(other);
  std::sort(others.begin(), others.end());
  for (const std::string& name : others)
    hint(console, text::kHintDefaultOtherCase, name, text::kHintDefaultOtherCaseCommand, name);
}

void hint_parameter_is_file(Console& console, const std::string& argument,
                            platform::FileSystem& fs) {
  if (argument.empty() || fs.kind(argument) != platform::FileKind::kRegular) return;
  hint(console, text::kHintParameterIsFile, argument, text::kHintDefaultOtherCaseCommand, argument);
}

void hint_history_spelling(Console& console, const Settings& settings, platform::FileSystem& fs) {
  for (Direction direction : {Direction::kOutgoing, Direction::kIncoming}) {
    const std::string exact = history_path(settings, direction);
    const std::string capitals = settings.mailer_directory + upper(history_file_name(direction));
    if (missing(fs, exact) && !missing(fs, capitals))
      hint(console, text::kHintHistoryCapitals, capitals, text::kHintHistoryCapitalsEnd,
           history_file_name(direction));
  }
}

}  // namespace brivalto
