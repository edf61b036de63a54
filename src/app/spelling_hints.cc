/*
 * Checks whether a file exists and, where the spelling looks like the trouble, writes console
 * hints naming the file that is there. The three hint functions are independent of each other and
 * return nothing, so a caller cannot tell whether a hint was written. Two of them also print a
 * command to run, with the file name passed through shell_word.
 */
#include "app/spelling_hints.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "console/failure_text.h"
#include "files/locate.h"
#include "stats/direction.h"
#include "texts.h"

namespace brivalto::app {

namespace {

// Only A to Z fold, as for the keywords.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upper(std::string_view name) {
  std::string result(name);
  // The lambda is needed because a bare upper names two overloads, and std::transform could not
  // deduce which one is meant.
  std::transform(result.begin(), result.end(), result.begin(), [](char c) { return upper(c); });
  return result;
}

// A folder under that name counts as present, since only kMissing gives true.
bool missing(files::RunFiles& files, const std::string& path) {
  return files::kind_at(files, path) == platform::FileKind::kMissing;
}

}  // namespace

void hint_default_configuration(console::Console& console, files::RunFiles& files,
                                std::string_view program) {
  const std::string config(kDefaultConfigFile);
  if (!missing(files, config)) return;
  platform::FileSystem& fs = files.system();
  // The default file is looked for in the current folder.
  const std::string folder = fs.current_folder_name();
  if (folder.empty()) return;
  console::write_hint(console, {text::kHintDefaultSearched, folder});
  std::unique_ptr<platform::Folder> current;
  // The searched folder has already been reported, so a failure here loses only the other
  // spellings.
  if (fs.open_root("", current).failed()) return;
  std::vector<std::string> others;
  for (const std::string& other : current->list())
    if (upper(other) == kDefaultConfigFile) others.push_back(other);
  // Sorted by byte value, so the hints do not depend on the listing's order.
  std::sort(others.begin(), others.end());
  for (const std::string& name : others)
    console::write_hint(
        console, {text::kHintDefaultOtherCase, name, text::kHintDefaultOtherCaseCommand, program,
                  text::kHintDashC, fs.syntax().shell_word(name)});
}

void hint_parameter_is_file(console::Console& console, const std::string& argument,
                            files::RunFiles& files, std::string_view program) {
  if (argument.empty() || files::kind_at(files, argument) != platform::FileKind::kRegular) return;
  console::write_hint(
      console, {text::kHintParameterIsFile, argument, text::kHintDefaultOtherCaseCommand, program,
                text::kHintDashC, files.syntax().shell_word(argument)});
}

void hint_history_spelling(console::Console& console, const config::Settings& settings,
                           files::RunFiles& files) {
  for (stats::Direction direction : {stats::Direction::kOutgoing, stats::Direction::kIncoming}) {
    const std::string exact = stats::history_path(settings, direction);
    // Only the file name is folded; the directory stays as configured: outbound.his in /srv/fd/
    // becomes /srv/fd/OUTBOUND.HIS.
    const std::string capitals =
        settings.mailer_directory + upper(stats::history_file_name(direction));
    // Where the file system ignores case, both lookups agree and no hint appears.
    if (missing(files, exact) && !missing(files, capitals))
      console::write_hint(console,
                          {text::kHintHistoryCapitals, capitals, text::kHintHistoryCapitalsEnd,
                           stats::history_file_name(direction)});
  }
}

}  // namespace brivalto::app
