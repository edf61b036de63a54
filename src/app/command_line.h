// What the command line asks for.
#ifndef BRIVALTO_APP_COMMAND_LINE_H_
#define BRIVALTO_APP_COMMAND_LINE_H_

#include <cstddef>
#include <string>
#include <vector>

namespace brivalto::app {

inline constexpr const char* kDefaultConfigFile = "BRIVALTO.CFG";
// The first argument that asks for a preview, spelled exactly so.
inline constexpr const char* kPreviewOption = "--vorschau";

struct CommandLine {
  enum class Action {
    kRun,      // go on with the configuration file
    kPreview,  // the same, both screens on standard output and no file written
    kHelp,
    kVersion,
    kDashCWithoutFile,  // -c without exactly one file argument
    kUnknownParameter,
  };
  Action action = Action::kRun;
  std::string config_file = kDefaultConfigFile;
  bool config_file_given = false;
  // Whether the first argument was --vorschau; an error is then about the
  // argument after it.
  bool preview = false;
  // The argument an error is about: the unknown one, or -c.
  std::size_t at = 0;
};

// Only the first argument decides, and of it only its second character:
// -h, /h and xh act alike. The one exception is --vorschau, spelled exactly,
// which may be followed by -c and one file. `arguments` excludes the program
// name.
CommandLine interpret_command_line(const std::vector<std::string>& arguments);

}  // namespace brivalto::app

#endif  // BRIVALTO_APP_COMMAND_LINE_H_
