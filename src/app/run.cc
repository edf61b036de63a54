#include "app/run.h"

#include "app/command_line.h"
#include "app/exit_status.h"
#include "app/finish.h"
#include "app/spelling_hints.h"
#include "config/settings.h"
#include "console/failure_text.h"
#include "files/run_files.h"
#include "stats/statistics_stage.h"
#include "texts.h"

namespace brivalto::app {

namespace {

void show_help(console::Console& console) {
  console.clear_screen();
  console.write(text::kBanner);
  console.write(text::kNoticeOfRights);
  console.write(text::kHelpBody);
}

void show_version(console::Console& console) {
  console.clear_screen();
  console.write(text::kBanner);
  console.write(text::kNoticeOfRights);
  console.write(text::kVersionBody);
}

}  // namespace

int run(const std::vector<std::string>& arguments, const Date& today, console::Console& console,
        platform::FileSystem& fs) {
  // Each folder on the run's paths is opened once, and every later step
  // under it, the hints included, looks through that very folder.
  files::RunFiles run_files(fs);
  CommandLine command_line = interpret_command_line(arguments);
  // `brivalto good.cfg` is a -c forgotten, whatever its second character
  // made of it.
  switch (command_line.action) {
    case CommandLine::Action::kHelp:
      show_help(console);
      hint_parameter_is_file(console, arguments.front(), run_files, text::kRunProgram);
      return kExitSuccess;
    case CommandLine::Action::kVersion:
      show_version(console);
      hint_parameter_is_file(console, arguments.front(), run_files, text::kRunProgram);
      return kExitSuccess;
    case CommandLine::Action::kDashCWithoutFile: {
      console.write(text::kDashCWithoutFile);
      // The files after -c.
      const std::size_t files = arguments.size() - 1;
      write_reason(console, files < 1
                                ? std::string(text::kReasonDashCNoFile)
                                : std::string(text::kReasonDashCManyFiles) + std::to_string(files));
      hint_parameter_is_file(console, arguments.front(), run_files, text::kRunProgram);
      return kExitCommandLine;
    }
    case CommandLine::Action::kUnknownParameter: {
      const std::string& unknown = arguments.front();
      write_joined(console, {text::kUnknownParameter, unknown, text::kLineEnd});
      console.write(text::kHelpHint);
      // --help and --version are what users of other tools try first, and
      // --vorschau what a user of the preview remembers.
      write_reason(console, unknown.starts_with("--") ? text::kReasonLongOption
                                                      : text::kReasonUnknownParameter);
      hint_parameter_is_file(console, unknown, run_files, text::kRunProgram);
      return kExitCommandLine;
    }
    case CommandLine::Action::kRun:
      break;
  }
  if (command_line.config_file_given) {
    write_joined(console, {text::kUsingConfig, command_line.config_file, text::kLineEnd});
  }

  console.write(text::kStarting);
  const Configuration configuration{command_line.config_file, command_line.config_file_given,
                                    text::kRunProgram};
  return finish(configuration, console, console, run_files, [&](const config::Settings& settings) {
    return stats::run_statistics_stage(settings, today, console, run_files,
                                       command_line.config_file);
  });
}

}  // namespace brivalto::app
