#include "app/preview.h"

#include <string_view>

#include "app/finish.h"
#include "config/settings.h"
#include "stats/preview_stage.h"
#include "texts.h"

namespace brivalto::app {

namespace {

// The console a run's configuration reading talks to, for a preview: its
// progress is left out, and its messages for standard output, the
// failures ("!!! ...", "Unbekanntes Keyword: ..."), go to standard error,
// before their reasons as in a run.
class PreviewConsole final : public console::Console {
 public:
  explicit PreviewConsole(console::Console& console) : console_(console) {}
  void write(std::string_view cp437) override { console_.write_error(cp437); }
  void write_progress(std::string_view) override {}
  void write_error(std::string_view cp437) override { console_.write_error(cp437); }
  void clear_screen() override {}

 private:
  console::Console& console_;
};

}  // namespace

int run_preview(const std::string& config_file, bool config_file_given, const Date& today,
                console::Console& console, files::RunFiles& files) {
  PreviewConsole quiet(console);
  const Configuration configuration{config_file, config_file_given, text::kPreviewProgram};
  return finish(configuration, quiet, console, files, [&](const config::Settings& settings) {
    return stats::run_preview_stage(settings, today, console, files);
  });
}

}  // namespace brivalto::app
