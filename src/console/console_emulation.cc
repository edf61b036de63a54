#include "console/console_emulation.h"

#include <string>

#include "console/cp437.h"

namespace brivalto::console {

namespace {

// The UTF-16 form of valid UTF-8; false, with `out` undefined, for bytes
// that are none: a broken or overlong sequence, a surrogate, or a code
// point beyond U+10FFFF.
bool utf8_to_utf16(std::string_view bytes, std::u16string& out) {
  out.clear();
  out.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const unsigned char lead = static_cast<unsigned char>(bytes[at]);
    std::size_t length;
    char32_t c;
    char32_t lowest;
    if (lead < 0x80) {
      out += static_cast<char16_t>(lead);
      ++at;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, c = lead & 0x1F, lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, c = lead & 0x0F, lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, c = lead & 0x07, lowest = 0x10000;
    } else {
      return false;
    }
    if (bytes.size() - at < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(bytes[at + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    if (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    at += length;
  }
  return true;
}

}  // namespace

void write_emulated(platform::ConsoleWindow& window, std::string_view bytes) {
  std::u16string wide;
  // The code page 437 form always converts.
  if (!utf8_to_utf16(bytes, wide)) utf8_to_utf16(cp437_to_utf8(bytes), wide);
  std::u16string_view text(wide);
  constexpr std::u16string_view kClear = u"\x1b[2J";
  constexpr std::u16string_view kHome = u"\x1b[H";
  for (;;) {
    const std::size_t escape = text.find(u"\x1b[");
    const std::u16string_view before = text.substr(0, escape);
    if (!before.empty()) window.write_wide(before);
    if (escape == std::u16string_view::npos) return;
    text.remove_prefix(escape);
    if (text.substr(0, kClear.size()) == kClear) {
      window.clear(true);
      text.remove_prefix(kClear.size());
    } else if (text.substr(0, kHome.size()) == kHome) {
      window.clear(false);
      text.remove_prefix(kHome.size());
    } else {
      // Shown as it is, and the text after it looked at anew.
      window.write_wide(text.substr(0, 2));
      text.remove_prefix(2);
    }
  }
}

}  // namespace brivalto::console
