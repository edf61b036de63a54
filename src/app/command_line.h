// What the command line asks for.
#ifndef BRIVALTO_APP_COMMAND_LINE_H_
#define BRIVALTO_APP_COMMAND_LINE_H_

#include <cstddef>
#include <string>
#include <vector>

namespace brivalto::app {

inline constexpr const char* kDefaultConfigFile = "BRIVALTO.CFG";

struct CommandLine {
  enum class Action {
    kRun,  // go on with the configuration file
    kHelp,
    kVersion,
    kDashCWithoutFile,  // -c without exactly one file argument
    kUnknownParameter,
  };
  Action action = Action::kRun;
  std::string config_file = kDefaultConfigFile;
  bool config_file_given = false;
};

// Only the first argument decides, and of it only its second character:
// -h, /h and xh act alike, and --vorschau is as unknown as --help (the
// preview is a program of its own). `arguments` excludes the program name.
CommandLine interpret_command_line(const std::vector<std::string>& arguments);

}  // namespace brivalto::app

#endif  // BRIVALTO_APP_COMMAND_LINE_H_
