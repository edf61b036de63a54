// Code page 437 to UTF-8.
#ifndef BRIVALTO_CONSOLE_CP437_H_
#define BRIVALTO_CONSOLE_CP437_H_

#include <string>
#include <string_view>

namespace brivalto::console {

// Transcodes code page 437 text to UTF-8. Bytes below 0x80 are taken as
// ASCII, control characters included: on a terminal they must keep their
// effect (line ends, escape sequences), not turn into pictures.
std::string cp437_to_utf8(std::string_view cp437);

}  // namespace brivalto::console

#endif  // BRIVALTO_CONSOLE_CP437_H_
