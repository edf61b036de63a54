// The process: set up before anything else, and its arguments.
#ifndef BRIVALTO_PLATFORM_PROCESS_H_
#define BRIVALTO_PLATFORM_PROCESS_H_

#include <string>
#include <vector>

namespace brivalto::platform {

// Called first thing in main. Standard streams that were closed are opened
// on the null device, so no file of the run can take their place; a closed
// standard output or a file-size limit turns into a failed write rather
// than ending the process with a temporary file left behind. SIGTERM,
// SIGINT, SIGHUP and SIGQUIT (on Windows the console's events), unless
// ignored by the caller, first call `before_ending` and then end the
// process as they would have. `before_ending` runs in a signal handler: it
// may neither allocate nor wait.
void prepare_process(void (*before_ending)());

// The arguments after the program's name, in the bytes the tool takes text
// in: on Windows the OEM code page, as paths in the configuration (the C
// runtime's argv has the ANSI code page); elsewhere as they came.
std::vector<std::string> command_line_arguments(int argc, char** argv);

}  // namespace brivalto::platform

#endif  // BRIVALTO_PLATFORM_PROCESS_H_
