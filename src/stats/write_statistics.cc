/*
 * Carries one history file into one screen file. The history is opened first, then the replacement
 * for the screen; the composer reads calls from the one and passes finished bytes through a sink
 * to the other. commit() is the last file step, so a return before it leaves the old screen in
 * place. The console is told of each step, and the hints follow once the screen is written.
 */
#include "stats/write_statistics.h"

#include <string>

#include "console/failure_text.h"
#include "files/replacing_file.h"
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
  // Borrows the file, which must outlive the sink; opening and committing stay with the caller.
  explicit ReplacingSink(files::ReplacingFile& file) : file_(file) {}
  void write(std::string_view bytes) override { file_.write(bytes); }

 private:
  files::ReplacingFile& file_;
};

}  // namespace

bool write_statistics(Direction direction, const ScreenRun& run, console::Console& console,
                      files::RunFiles& files) {
  const config::Settings& settings = run.settings;
  const std::string history = history_path(settings, direction);
  const std::string& screen = screen_path(settings, direction);

  say(console, text::kOpening, history);
  HistoryFile calls(files);
  if (!calls.open(history)) {
    write_joined(console, {text::kCannotOpen, history, text::kCannotOpenEnd});
    report_failure(console, calls.failure());
    return false;
  }

  say(console, text::kOpening, screen);
  files::ReplacingFile out(files);
  if (!out.open(screen)) {
    write_joined(console, {text::kCannotOpen, screen, text::kCannotOpenEnd});
    report_failure(console, out.failure());
    calls.close();
    say(console, text::kClosingUnindented, history);
    return false;
  }

  ReplacingSink sink(out);
  ScreenComposer composer(direction, settings, run.today, run.listing, sink);
  if (!composer.list_calls(calls)) {
    // The screen is left as it was rather than replaced by a part of one.
    say(console, text::kReadFailed, history);
    report_failure(console, calls.failure());
    return false;
  }
  say(console, text::kClosing, history);
  // Every call wanted has been taken by now, and finish() needs no more of the history.
  calls.close();
  composer.finish();

  say(console, text::kClosing, screen);
  // The sink passes no result back, so a write that failed earlier is reported here too.
  if (!out.commit()) {
    say(console, text::kWriteFailed, screen);
    report_failure(console, out.failure());
    return false;
  }
  hint_partial_record(console, history, composer.counts());
  hint_empty_screen(console, history, settings, composer.counts());
  return true;
}

void keep_from_screens(const config::Settings& settings, const std::string& configuration_file,
                       files::RunFiles& files) {
  // Both histories are barred for either screen: the outgoing screen must not replace inbound.his
  // any more than outbound.his.
  for (Direction direction : {Direction::kOutgoing, Direction::kIncoming})
    files.never_write(history_path(settings, direction), platform::Failure::kScreenIsMailerFile);
  if (!configuration_file.empty())
    files.never_write(configuration_file, platform::Failure::kScreenIsConfiguration);
}

}  // namespace brivalto::stats
