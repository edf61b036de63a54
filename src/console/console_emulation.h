// What a console window without escape sequences is given: the tool's text
// as UTF-16, and the two sequences the tool clears the screen with, ESC[2J
// and ESC[H, done by the window itself. A console interprets escape
// sequences only with virtual terminal processing, which consoles before
// Windows 10 do not have and which, once switched on, stays on for the
// programs the console runs after this one.
#ifndef BRIVALTO_CONSOLE_CONSOLE_EMULATION_H_
#define BRIVALTO_CONSOLE_CONSOLE_EMULATION_H_

#include <string_view>

#include "platform/terminal.h"

namespace brivalto::console {

// Shows `bytes` on `window`. They are UTF-8 (the console's text is handed
// over so), or code page 437 from a caller that did not transcode when
// they are no valid UTF-8. ESC[2J blanks the window, ESC[H puts the cursor
// at the top; any other sequence is shown as it is.
void write_emulated(platform::ConsoleWindow& window, std::string_view bytes);

}  // namespace brivalto::console

#endif  // BRIVALTO_CONSOLE_CONSOLE_EMULATION_H_
