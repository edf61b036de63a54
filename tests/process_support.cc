// What starting a process has in common on every system.
#include "process_support.h"

namespace brivalto::testing {

// Assembles the command line for the tool or the preview and hands it to RunningProcess, whose
// constructor starts it and whose wait() collects output and status. The test's arguments go
// behind the words built_program_command() returns, so an emulator stays in front. Each run
// function works on a temporary object, destroyed once wait() has returned its result.
std::vector<std::string> tool_command() { return built_program_command(BRIVALTO_EXE); }
std::vector<std::string> preview_command() { return built_program_command(BRIVALTO_PREVIEW_EXE); }

namespace {

std::vector<std::string> command_of_tool(const std::vector<std::string>& arguments,
                                         const ProcessOptions& options) {
  // tool_executable() picks the file from the options, since a run under another account may need
  // a different one than tool_command() names.
  std::vector<std::string> command = built_program_command(tool_executable(options));
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

}  // namespace

RunningTool::RunningTool(const std::vector<std::string>& arguments, const ProcessOptions& options)
    : RunningProcess(command_of_tool(arguments, options), options) {}

ProcessResult run_tool(const std::vector<std::string>& arguments, const ProcessOptions& options) {
  return RunningTool(arguments, options).wait();
}

namespace {

std::vector<std::string> command_of_preview(const std::vector<std::string>& arguments) {
  std::vector<std::string> command = preview_command();
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

}  // namespace

RunningPreview::RunningPreview(const std::vector<std::string>& arguments,
                               const ProcessOptions& options)
    : RunningProcess(command_of_preview(arguments), options) {}

ProcessResult run_preview(const std::vector<std::string>& arguments,
                          const ProcessOptions& options) {
  return RunningPreview(arguments, options).wait();
}

ProcessResult run_program(const std::vector<std::string>& command, const ProcessOptions& options,
                          int seconds) {
  // The two runs above keep wait()'s default bound instead.
  return RunningProcess(command, options).wait(seconds);
}
}  // namespace brivalto::testing
