#include "stats/write_statistics.h"

#include <algorithm>
#include <string>
#include <vector>

#include "console/failure_text.h"
#include "stats/history_file.h"
#include "stats/screen_layout.h"
#include "texts.h"

namespace brivalto {

namespace {

// Rows are handed to the screen file in batches of about this many bytes:
// large enough that the file writes them without copying, and that the
// file system sees few writes.
constexpr std::size_t kRowBatch = std::size_t{1} << 18;
// Calls looked up together.
constexpr std::size_t kGroup = 64;

void say(Console& console, std::string_view label, const std::string& path) {
  write_joined(console, {label, path, text::kLineEnd});
}

}  // namespace

bool write_statistics(Direction direction, const Settings& settings, const Date& today,
                      const Listing& listing, Console& console, platform::FileSystem& fs,
                      files::FolderListing* folder,
                      const std::vector<files::ProtectedFile>* protected_files) {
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
  // The mailer's own files are never written, whatever the screen is
  // called; a caller may name more, looked up once for both screens.
  std::vector<files::ProtectedFile> mailer_files;
  if (protected_files == nullptr) {
    for (Direction d : {Direction::kOutgoing, Direction::kIncoming})
      mailer_files.push_back(
          files::protect(fs, history_path(settings, d), platform::Failure::kProtected));
    protected_files = &mailer_files;
  }
  files::ReplacingFile out(fs, folder);
  if (!out.open(screen, *protected_files)) {
    write_joined(console, {text::kCannotOpen, screen, text::kCannotOpenEnd});
    report_failure(console, out.failure());
    calls.close();
    say(console, text::kClosingUnindented, history);
    return false;
  }

  // Rows go out in batches that begin with what came before them. A screen
  // of up to a batch is put together whole, in room made for it at once,
  // and handed over in one piece.
  std::string batch = screen_header(direction, settings.bbs_name, today);
  calls.position(settings.maximum);
  const std::size_t lines =
      static_cast<std::size_t>(std::max<std::int64_t>(calls.remaining(), kMinimumRows));
  // A full batch, its last row and the footer fit too.
  batch.reserve(std::min(kRowBatch + 3 * kLineRoom, batch.size() + (lines + 3) * kLineRoom));
  int rows = 0;
  // Calls are looked up a group at a time: each lookup is begun as its
  // address is formed, and they all wait for memory side by side.
  HistoryRecord group[kGroup];
  AddressText addresses[kGroup];
  AddressSet::Probe probes[kGroup];
  bool listed[kGroup];
  for (std::size_t count = kGroup; count == kGroup;) {
    for (count = 0; count < kGroup && calls.next(group[count]); ++count) {
      addresses[count] = format_address(group[count]);
      probes[count] = listing.probe(addresses[count].view());
    }
    for (std::size_t i = 0; i < count; ++i)
      listed[i] = listing.lists(group[i], addresses[i].view(), probes[i]);
    for (std::size_t i = 0; i < count; ++i) {
      if (!listed[i]) continue;
      screen_call_row(group[i], addresses[i].view(), batch);
      ++rows;
      if (batch.size() >= kRowBatch) {
        out.write(batch);
        batch.clear();
      }
    }
  }
  if (calls.read_failed()) {
    // The screen is left as it was rather than replaced by a part of one.
    say(console, text::kReadFailed, history);
    report_failure(console, calls.failure());
    return false;
  }
  say(console, text::kClosing, history);
  calls.close();

  for (; rows < kMinimumRows; ++rows) batch += screen_empty_row();
  batch += screen_footer();
  out.write(batch);

  say(console, text::kClosing, screen);
  if (!out.commit()) {
    say(console, text::kWriteFailed, screen);
    report_failure(console, out.failure());
    return false;
  }
  return true;
}

}  // namespace brivalto
