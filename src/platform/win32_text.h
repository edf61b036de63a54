// Text between the tool's bytes (the OEM code page) and Windows' UTF-16.
#ifndef BRIVALTO_PLATFORM_WIN32_TEXT_H_
#define BRIVALTO_PLATFORM_WIN32_TEXT_H_

#include <string>
#include <string_view>

namespace brivalto::platform {

// `code_page` and `flags` as MultiByteToWideChar takes them; empty when the
// bytes do not convert.
std::wstring to_wide(unsigned code_page, unsigned long flags, std::string_view bytes);
std::wstring wide_path(std::string_view path);
// A character the OEM code page lacks becomes '?', which no file name holds,
// rather than a look-alike that could name another file.
std::string to_oem(std::wstring_view text);

}  // namespace brivalto::platform

#endif  // BRIVALTO_PLATFORM_WIN32_TEXT_H_
