#include "console/console.h"

#include "console/cp437.h"
#include "platform/platform.h"
#include "texts.h"

namespace brivalto {

StandardOutput::StandardOutput()
    : terminal_(platform::stdout_is_terminal()), utf8_(terminal_ && platform::locale_uses_utf8()) {}

void StandardOutput::write(std::string_view cp437) {
  if (utf8_)
    platform::write_stdout(cp437_to_utf8(cp437));
  else
    platform::write_stdout(cp437);
}

void StandardOutput::clear_screen() {
  // A pipe or a log file gets no escape sequences it did not ask for.
  if (terminal_) platform::write_stdout(text::kClearScreen);
}

}  // namespace brivalto
