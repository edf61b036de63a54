// What a run and a preview share once the command line is answered.
#ifndef BRIVALTO_APP_FINISH_H_
#define BRIVALTO_APP_FINISH_H_

#include <functional>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "console/console.h"
#include "files/run_files.h"

namespace brivalto::app {

// The configuration file the command line names, whether it was named
// with -c, and the program a hint's command line starts with.
struct Configuration {
  const std::string& file;
  bool given;
  std::string_view program;
};

// The screens' stage of a run or a preview, given the settings read; false
// after a file failure, whose message it has printed.
using Stage = std::function<bool(const config::Settings& settings)>;

// Reads the configuration, its messages to `messages`, and runs `stage`;
// after a failure gives the hints it calls for on `console`'s standard
// error. Returns the exit status: 1 for the configuration, 3 for a file,
// 0 when the stage went through.
int finish(const Configuration& configuration, console::Console& messages,
           console::Console& console, files::RunFiles& files, const Stage& stage);

}  // namespace brivalto::app

#endif  // BRIVALTO_APP_FINISH_H_
