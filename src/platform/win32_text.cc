/*
 * Converts between code-page bytes and UTF-16 by calling the system converter twice, first to
 * measure and then to fill a string of that size; empty input, input over INT_MAX units and a
 * failed conversion all give an empty string.
 */
#include "platform/win32_text.h"

#include <climits>

#include "platform/windows_preamble_win32.h"

namespace brivalto::platform {

std::wstring to_wide(unsigned code_page, unsigned long flags, std::string_view bytes) {
  if (bytes.empty() || bytes.size() > INT_MAX) return {};
  int size = static_cast<int>(bytes.size());
  // With the length given explicitly, n counts no terminating null, so the string holds the text
  // alone.
  int n = ::MultiByteToWideChar(code_page, flags, bytes.data(), size, nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(code_page, flags, bytes.data(), size, wide.data(), n);
  return wide;
}

// Flags 0 leave out MB_ERR_INVALID_CHARS, so invalid bytes do not by themselves make the result
// empty.
std::wstring wide_path(std::string_view path) { return to_wide(CP_OEMCP, 0, path); }

std::string to_oem(std::wstring_view text) {
  if (text.empty() || text.size() > INT_MAX) return {};
  int size = static_cast<int>(text.size());
  int n = ::WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, text.data(), size, nullptr, 0,
                                nullptr, nullptr);
  if (n <= 0) return {};
  std::string bytes(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, text.data(), size, bytes.data(), n, nullptr,
                        nullptr);
  return bytes;
}

}  // namespace brivalto::platform
