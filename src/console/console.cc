#include "console/console.h"

#include <algorithm>
#include <string>

#include "console/console_emulation.h"
#include "console/cp437.h"
#include "platform/terminal.h"
#include "texts.h"

namespace brivalto::console {

namespace {

// One write of the pieces, as a progress line or a message.
void write_pieces(Console& console, std::initializer_list<std::string_view> pieces, bool progress) {
  const auto out = [&](std::string_view bytes) {
    progress ? console.write_progress(bytes) : console.write(bytes);
  };
  // Most messages are a line: put together without an allocation.
  char line[256];
  std::size_t size = 0;
  for (std::string_view piece : pieces) size += piece.size();
  if (size <= sizeof line) {
    char* at = line;
    for (std::string_view piece : pieces) at = std::copy(piece.begin(), piece.end(), at);
    out(std::string_view(line, size));
    return;
  }
  std::string joined;
  joined.reserve(size);
  for (std::string_view piece : pieces) joined += piece;
  out(joined);
}

}  // namespace

void write_joined(Console& console, std::initializer_list<std::string_view> pieces) {
  write_pieces(console, pieces, false);
}

void write_progress_joined(Console& console, std::initializer_list<std::string_view> pieces) {
  write_pieces(console, pieces, true);
}

StandardStreams::StandardStreams() : terminal_(platform::stdout_is_terminal()) {
  bool error_terminal = platform::stderr_is_terminal();
  // With both streams redirected the locale is not asked, and both UTF-8 flags end false.
  bool utf8 = (terminal_ || error_terminal) && platform::locale_uses_utf8();
  utf8_ = terminal_ && utf8;
  error_utf8_ = error_terminal && utf8;
}

void StandardStreams::write(std::string_view cp437) {
  if (utf8_)
    platform::write_stdout(cp437_to_utf8(cp437), write_emulated);
  else
    platform::write_stdout(cp437, write_emulated);
}

void StandardStreams::write_error(std::string_view cp437) {
  if (error_utf8_)
    platform::write_stderr(cp437_to_utf8(cp437), write_emulated);
  else
    platform::write_stderr(cp437, write_emulated);
}

void StandardStreams::clear_screen() {
  // A pipe or a log file gets no escape sequences it did not ask for.
  if (terminal_) platform::write_stdout(text::kClearScreen, write_emulated);
}

}  // namespace brivalto::console
