// What brivalto-vorschau's command line asks for. It is a program of its
// own, so its rules are its own: -c FILE or -h, each alone, or nothing.
#ifndef BRIVALTO_APP_PREVIEW_COMMAND_LINE_H_
#define BRIVALTO_APP_PREVIEW_COMMAND_LINE_H_

#include <cstddef>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace brivalto::app {

struct PreviewCommandLine {
  enum class Action {
    kPreview,
    kHelp,
    kDashCWithoutFile,  // -c without exactly one file after it
    kUnknownParameter,
  };
  Action action = Action::kPreview;
  std::string config_file = kDefaultConfigFile;
  bool config_file_given = false;
  // The argument an error is about.
  std::size_t at = 0;
};

// Every argument is looked at whole, in lower case: -c FILE, -h, or none.
// `arguments` excludes the program name.
PreviewCommandLine interpret_preview_command_line(const std::vector<std::string>& arguments);

}  // namespace brivalto::app

#endif  // BRIVALTO_APP_PREVIEW_COMMAND_LINE_H_
