// brivalto-vorschau: its command line, its help and the preview.
#ifndef BRIVALTO_APP_PREVIEW_PROGRAM_H_
#define BRIVALTO_APP_PREVIEW_PROGRAM_H_

#include <string>
#include <vector>

#include "console/console.h"
#include "date.h"
#include "platform/file_system.h"

namespace brivalto::app {

// Answers the command line and shows the preview. `arguments` excludes the
// program name. `terminal_without_utf8`: standard output is a terminal and
// the locale is not UTF-8, so the screens reach it as code page 437 bytes;
// standard error then says how to show them. Returns the exit status: 0, 1
// for the configuration, 2 for the command line, 3 for a history file.
int run_preview_program(const std::vector<std::string>& arguments, const Date& today,
                        console::Console& console, platform::FileSystem& fs,
                        bool terminal_without_utf8);

}  // namespace brivalto::app

#endif  // BRIVALTO_APP_PREVIEW_PROGRAM_H_
