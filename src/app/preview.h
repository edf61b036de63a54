// A preview: both screens on standard output, nothing written.
#ifndef BRIVALTO_APP_PREVIEW_H_
#define BRIVALTO_APP_PREVIEW_H_

#include <string>

#include "console/console.h"
#include "date.h"
#include "files/run_files.h"

namespace brivalto::app {

// Reads the configuration `config_file` and both history files as a run
// does, with the same rules and reasons, and writes the outgoing and then
// the incoming screen to standard output as a run would write them to their
// files. Standard output holds the screens alone: a run's progress lines are
// left out, and its failure messages go to standard error with the reasons
// and hints, whose command lines lead to a preview. `config_file_given`: it
// was named with -c. Returns the exit status a run would: 1 for the
// configuration, 3 for a history file, 0 when both screens were shown.
int run_preview(const std::string& config_file, bool config_file_given, const Date& today,
                console::Console& console, files::RunFiles& files);

}  // namespace brivalto::app

#endif  // BRIVALTO_APP_PREVIEW_H_
