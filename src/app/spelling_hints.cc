#include "app/spelling_hints.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/command_line.h"
#include "stats/direction.h"
#include "texts.h"

namespace brivalto {

namespace {

namespace fs = std::filesystem;

// Only A to Z fold, as for the keywords.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upper(std::string_view name) {
  std::string result(name);
  std::transform(result.begin(), result.end(), result.begin(), [](char c) { return upper(c); });
  return result;
}

bool missing(const fs::path& path) {
  std::error_code ignored;
  return !fs::exists(fs::symlink_status(path, ignored));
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

void hint_default_configuration(Console& console) {
  if (!missing(kDefaultConfigFile)) return;
  std::error_code error;
  const fs::path folder = fs::current_path(error);
  if (error) return;
  hint(console, text::kHintDefaultSearched, folder.string());
  std::vector<std::string> others;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::string name = it->path().filename().string();
    if (upper(name) == kDefaultConfigFile) others.push_back(name);
  }
  std::sort(others.begin(), others.end());
  for (const std::string& name : others)
    hint(console, text::kHintDefaultOtherCase, name, text::kHintDefaultOtherCaseCommand, name);
}

void hint_history_spelling(Console& console, const Settings& settings) {
  for (Direction direction : {Direction::kOutgoing, Direction::kIncoming}) {
    const std::string exact = history_path(settings, direction);
    const std::string capitals = settings.mailer_directory + upper(history_file_name(direction));
    if (missing(exact) && !missing(capitals))
      hint(console, text::kHintHistoryCapitals, capitals, text::kHintHistoryCapitalsEnd,
           history_file_name(direction));
  }
}

}  // namespace brivalto
