/*
 * Reads the configuration into fresh settings, hands them to the caller's stage, and turns a
 * failure of either into its hint and exit status.
 */
#include "app/finish.h"

#include "app/exit_status.h"
#include "app/spelling_hints.h"
#include "config/read_configuration.h"
#include "texts.h"

namespace brivalto::app {

int finish(const Configuration& configuration, console::Console& messages,
           console::Console& console, files::RunFiles& files, const Stage& stage) {
  config::Settings settings;
  if (!config::read_configuration(configuration.file, settings, messages, files,
                                  configuration.program)) {
    // Written before the closing message, which has no line end and would otherwise run into the
    // hint on a terminal.
    if (!configuration.given) hint_default_configuration(console, files, configuration.program);
    messages.write(text::kConfigFailed);
    return kExitConfiguration;
  }
  if (stage(settings)) return kExitSuccess;
  hint_history_spelling(console, settings, files);
  return kExitFile;
}

}  // namespace brivalto::app
