#include "app/finish.h"

#include "app/exit_status.h"
#include "app/spelling_hints.h"
#include "config/read_configuration.h"
#include "texts.h"

namespace brivalto::app {

int finish(const CommandLine& command_line, console::Console& messages, console::Console& console,
           files::RunFiles& files, const Stage& stage) {
  config::Settings settings;
  if (!config::read_configuration(command_line.config_file, settings, messages, files)) {
    if (!command_line.config_file_given) hint_default_configuration(console, files);
    messages.write(text::kConfigFailed);
    return kExitConfiguration;
  }
  if (stage(settings)) return kExitSuccess;
  hint_history_spelling(console, settings, files);
  return kExitFile;
}

}  // namespace brivalto::app
