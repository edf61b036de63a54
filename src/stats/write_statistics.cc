#include "stats/write_statistics.h"

#include <string>
#include <vector>

#include "console/failure_text.h"
#include "platform/platform.h"
#include "stats/days_back.h"
#include "stats/history_file.h"
#include "stats/screen_layout.h"
#include "texts.h"

namespace brivalto {

namespace {

void say(Console& console, std::string_view label, const std::string& path) {
  console.write(label);
  console.write(path);
  console.write(text::kLineEnd);
}

}  // namespace

bool is_listed(const HistoryRecord& record, const Settings& settings, const Date& today) {
  std::string address = format_address(record);
  for (const std::string& entry : settings.ignore_list)
    if (entry == address) return false;
  return days_back(today, record.date()) <= settings.period;
}

bool write_statistics(Direction direction, const Settings& settings, const Date& today,
                      Console& console) {
  const std::string history = history_path(settings, direction);
  const std::string& screen = screen_path(settings, direction);

  say(console, text::kOpening, history);
  HistoryFile calls;
  if (!calls.open(history)) {
    console.write(text::kCannotOpen);
    console.write(history);
    console.write(text::kCannotOpenEnd);
    report_failure(console, calls.failure(), history);
    return false;
  }

  say(console, text::kOpening, screen);
  // The mailer's own files are never written, whatever the screen is called.
  const std::vector<std::string> mailer_files = {history_path(settings, Direction::kOutgoing),
                                                 history_path(settings, Direction::kIncoming)};
  platform::ReplacingFile out;
  if (!out.open(screen, mailer_files)) {
    console.write(text::kCannotOpen);
    console.write(screen);
    console.write(text::kCannotOpenEnd);
    report_failure(console, out.failure(), screen);
    calls.close();
    say(console, text::kClosingUnindented, history);
    return false;
  }

  out.write(screen_header(direction, settings.bbs_name, today));
  calls.position(settings.maximum);
  int rows = 0;
  HistoryRecord record;
  while (calls.next(record)) {
    if (!is_listed(record, settings, today)) continue;
    out.write(screen_call_row(record));
    ++rows;
  }
  say(console, text::kClosing, history);
  calls.close();

  for (; rows < kMinimumRows; ++rows) out.write(screen_empty_row());
  out.write(screen_footer());

  say(console, text::kClosing, screen);
  if (!out.commit()) {
    say(console, text::kWriteFailed, screen);
    report_failure(console, out.failure(), screen);
    return false;
  }
  return true;
}

}  // namespace brivalto
