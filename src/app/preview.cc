#include "app/preview.h"

#include <string_view>

#include "app/exit_status.h"
#include "app/spelling_hints.h"
#include "config/read_configuration.h"
#include "config/settings.h"
#include "stats/preview_stage.h"
#include "texts.h"

namespace brivalto::app {

namespace {

// The console a run's configuration reading talks to, for a preview. Its
// messages for standard output are progress, indented by blanks (three,
// details six), or failures, which start at the line's start ("!!! ...",
// "Unbekanntes Keyword: ...", "FD-Pfad Angabe fehlt."). Progress is left
// out; a failure goes to standard error, before its reason as in a run.
class PreviewConsole final : public console::Console {
 public:
  explicit PreviewConsole(console::Console& console) : console_(console) {}
  void write(std::string_view cp437) override {
    std::string_view line = cp437;
    while (line.starts_with(text::kLineEnd)) line.remove_prefix(text::kLineEnd.size());
    if (!line.empty() && line.front() != ' ') console_.write_error(cp437);
  }
  void write_error(std::string_view cp437) override { console_.write_error(cp437); }
  void clear_screen() override {}

 private:
  console::Console& console_;
};

}  // namespace

int run_preview(const std::string& config_file, bool config_file_given, const Date& today,
                console::Console& console, platform::FileSystem& fs) {
  PreviewConsole quiet(console);
  config::Settings settings;
  if (!read_configuration(config_file, settings, quiet, fs, text::kPreviewProgram)) {
    if (!config_file_given) hint_default_configuration(console, fs, text::kPreviewProgram);
    quiet.write(text::kConfigFailed);
    return kExitConfiguration;
  }
  if (stats::run_preview_stage(settings, today, console, fs)) return kExitSuccess;
  hint_history_spelling(console, settings, fs);
  return kExitFile;
}

}  // namespace brivalto::app
