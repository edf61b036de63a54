/*
 * Picks the action from the second character of the first argument; later arguments count only
 * after a 'c', and the defaults stand unless a case changes them.
 */
#include "app/command_line.h"

namespace brivalto::app {

CommandLine interpret_command_line(const std::vector<std::string>& arguments) {
  CommandLine result;
  if (arguments.empty()) return result;
  const std::string& first = arguments.front();
  // An empty or one-character argument has no second character to look at.
  char second = first.size() >= 2 ? first[1] : '\0';
  switch (second) {
    case '?':
    case 'h':
      result.action = CommandLine::Action::kHelp;
      break;
    case 'v':
      result.action = CommandLine::Action::kVersion;
      break;
    case 'c':
      // The count includes the option itself, so 2 means one file name; -c a b makes 3 and is
      // refused.
      if (arguments.size() == 2) {
        result.config_file = arguments[1];
        result.config_file_given = true;
      } else {
        result.action = CommandLine::Action::kDashCWithoutFile;
      }
      break;
    default:
      result.action = CommandLine::Action::kUnknownParameter;
      break;
  }
  return result;
}

}  // namespace brivalto::app
