#include "stats/write_statistics.h"

#include <string>
#include <vector>

#include "console/failure_text.h"
#include "stats/history_file.h"
#include "stats/screen_composer.h"
#include "texts.h"

namespace brivalto::stats {

namespace {

void say(console::Console& console, std::string_view label, const std::string& path) {
  write_joined(console, {label, path, text::kLineEnd});
}

// The screen file, as the composer's sink.
class ReplacingSink final : public ScreenSink {
 public:
  explicit ReplacingSink(files::ReplacingFile& file) : file_(file) {}
  void write(std::string_view bytes) override { file_.write(bytes); }

 private:
  files::ReplacingFile& file_;
};

}  // namespace

bool write_statistics(Direction direction, const config::Settings& settings, const Date& today,
                      const ListingRule& listing, console::Console& console,
                      platform::FileSystem& fs, files::FolderListing* folder,
                      const std::vector<files::ProtectedFile>& never_written) {
  const std::string history = history_path(settings, direction);
  const std::string& screen = screen_path(settings, direction);

  say(console, text::kOpening, history);
  HistoryFile calls(fs);
  if (!calls.open(history)) {
    write_joined(console, {text::kCannotOpen, history, text::kCannotOpenEnd});
    report_failure(console, calls.failure());
    return false;
  }

  say(console, text::kOpening, screen);
  files::ReplacingFile out(fs, folder);
  if (!out.open(screen, never_written)) {
    write_joined(console, {text::kCannotOpen, screen, text::kCannotOpenEnd});
    report_failure(console, out.failure());
    calls.close();
    say(console, text::kClosingUnindented, history);
    return false;
  }

  ReplacingSink sink(out);
  ScreenComposer composer(direction, settings, today, listing, sink);
  if (!composer.list_calls(calls)) {
    // The screen is left as it was rather than replaced by a part of one.
    say(console, text::kReadFailed, history);
    report_failure(console, calls.failure());
    return false;
  }
  say(console, text::kClosing, history);
  calls.close();
  composer.finish();

  say(console, text::kClosing, screen);
  if (!out.commit()) {
    say(console, text::kWriteFailed, screen);
    report_failure(console, out.failure());
    return false;
  }
  hint_partial_record(console, history, composer.counts());
  hint_empty_screen(console, history, settings, composer.counts());
  return true;
}

std::vector<files::ProtectedFile> never_written_files(const config::Settings& settings,
                                                      platform::FileSystem& fs,
                                                      const std::string& configuration_file) {
  std::vector<files::ProtectedFile> kept;
  for (Direction direction : {Direction::kOutgoing, Direction::kIncoming})
    kept.push_back(
        files::protect(fs, history_path(settings, direction), platform::Failure::kProtected));
  if (!configuration_file.empty())
    kept.push_back(files::protect(fs, configuration_file, platform::Failure::kConfiguration));
  return kept;
}

}  // namespace brivalto::stats
