// Hints for a sysop whose files are there under another spelling: a DOS
// program writing into a folder of a case-sensitive file system, or a copy
// named in lower case. They go to standard error and change nothing that is
// read, written or returned.
#ifndef BRIVALTO_APP_SPELLING_HINTS_H_
#define BRIVALTO_APP_SPELLING_HINTS_H_

#include <string>
#include <string_view>

#include "config/settings.h"
#include "console/console.h"
#include "files/run_files.h"

namespace brivalto::app {

// After the default configuration could not be read: when it is missing,
// the folder searched, and each file of that name in other letter case with
// the line of `program` -c that reads it.
void hint_default_configuration(console::Console& console, files::RunFiles& files,
                                std::string_view program);

// After a first argument other than -c FILE: when it names a file, the line
// of `program` -c that reads it as the configuration. Only its second
// character decided, so "/home/bbs/brivalto.cfg" showed the help.
void hint_parameter_is_file(console::Console& console, const std::string& argument,
                            files::RunFiles& files, std::string_view program);

// After a screen could not be written: a history file missing under its own
// name but there in capitals.
void hint_history_spelling(console::Console& console, const config::Settings& settings,
                           files::RunFiles& files);

}  // namespace brivalto::app

#endif  // BRIVALTO_APP_SPELLING_HINTS_H_
