// One run of the tool.
#ifndef BRIVALTO_APP_RUN_H_
#define BRIVALTO_APP_RUN_H_

#include <string>
#include <vector>

#include "console/console.h"
#include "date.h"
#include "platform/file_system.h"

namespace brivalto::app {

// Answers the command line, reads the configuration and writes both screens.
// `arguments` excludes the program name. Returns the exit status. All files
// are those of `fs`.
int run(const std::vector<std::string>& arguments, const Date& today, console::Console& console,
        platform::FileSystem& fs);

}  // namespace brivalto::app

#endif  // BRIVALTO_APP_RUN_H_
