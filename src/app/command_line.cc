#include "app/command_line.h"

namespace brivalto::app {

CommandLine interpret_command_line(const std::vector<std::string>& arguments) {
  CommandLine result;
  if (arguments.empty()) return result;
  const std::string& first = arguments.front();
  if (first == kPreviewOption) {
    result.action = CommandLine::Action::kPreview;
    result.preview = true;
    if (arguments.size() == 1) return result;
    result.at = 1;
    if (arguments[1] != "-c") {
      result.action = CommandLine::Action::kUnknownParameter;
    } else if (arguments.size() != 3) {
      result.action = CommandLine::Action::kDashCWithoutFile;
    } else {
      result.config_file = arguments[2];
      result.config_file_given = true;
    }
    return result;
  }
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
