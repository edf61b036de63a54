#include "app/spelling_hints.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "console/shell_word.h"
#include "files/locate.h"
#include "stats/direction.h"
#include "texts.h"

namespace brivalto::app {

namespace {

// Only A to Z fold, as for the keywords.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upper(std::string_view name) {
  std::string result(name);
  std::transform(result.begin(), result.end(), result.begin(), [](char c) { return upper(c); });
  return result;
}

bool missing(platform::FileSystem& fs, const std::string& path) {
  return files::kind_at(fs, path) == platform::FileKind::kMissing;
}

void hint(console::Console& console, std::initializer_list<std::string_view> pieces) {
  std::string line(text::kHintPlain);
  for (std::string_view piece : pieces) line += piece;
  line += text::kLineEnd;
  console.write_error(line);
}

}  // namespace

void hint_default_configuration(console::Console& console, platform::FileSystem& fs,
                                std::string_view program) {
  const std::string config(kDefaultConfigFile);
  if (!missing(fs, config)) return;
  // The default file is looked for in the current folder.
  const std::string folder = fs.current_folder_name();
  if (folder.empty()) return;
  hint(console, {text::kHintDefaultSearched, folder});
  std::unique_ptr<platform::Folder> current;
  if (fs.open_root("", current).failed()) return;
  std::vector<std::string> others;
  for (const std::string& other : current->list())
    if (upper(other) == kDefaultConfigFile) others.push_back(other);
  std::sort(others.begin(), others.end());
  for (const std::string& name : others)
    hint(console, {text::kHintDefaultOtherCase, name, text::kHintDefaultOtherCaseCommand, program,
                   text::kHintDashC, console::shell_word(fs, name)});
}

void hint_parameter_is_file(console::Console& console, const std::string& argument,
                            platform::FileSystem& fs, std::string_view program) {
  if (argument.empty() || files::kind_at(fs, argument) != platform::FileKind::kRegular) return;
  hint(console, {text::kHintParameterIsFile, argument, text::kHintDefaultOtherCaseCommand, program,
                 text::kHintDashC, console::shell_word(fs, argument)});
}

void hint_history_spelling(console::Console& console, const config::Settings& settings,
                           platform::FileSystem& fs) {
  for (stats::Direction direction : {stats::Direction::kOutgoing, stats::Direction::kIncoming}) {
    const std::string exact = stats::history_path(settings, direction);
    const std::string capitals =
        settings.mailer_directory + upper(stats::history_file_name(direction));
    if (missing(fs, exact) && !missing(fs, capitals))
      hint(console, {text::kHintHistoryCapitals, capitals, text::kHintHistoryCapitalsEnd,
                     stats::history_file_name(direction)});
  }
}

}  // namespace brivalto::app
