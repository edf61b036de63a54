/*
 * Compares the first argument whole with -c and -h, and checks the number of arguments for each.
 */
#include "app/preview_command_line.h"

namespace brivalto::app {

PreviewCommandLine interpret_preview_command_line(const std::vector<std::string>& arguments) {
  PreviewCommandLine result;
  using Action = PreviewCommandLine::Action;
  if (arguments.empty()) return result;
  const std::string& first = arguments.front();
  if (first == "-c") {
    if (arguments.size() != 2) {
      result.action = Action::kDashCWithoutFile;
    } else {
      result.config_file = arguments[1];
      result.config_file_given = true;
    }
  } else if (first == "-h" && arguments.size() == 1) {
    result.action = Action::kHelp;
  } else {
    result.action = Action::kUnknownParameter;
    // A -h that gets here has company, so argument 1 exists and is the one to blame; otherwise it
    // is argument 0.
    result.at = first == "-h" ? 1 : 0;
  }
  return result;
}

}  // namespace brivalto::app
