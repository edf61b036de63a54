// The code page table against Windows' own conversion of code page 437.
#include <string>

#include "console/cp437.h"
#include "gtest/gtest.h"
#include "platform/windows_preamble_win32.h"

namespace brivalto::console {
namespace {

TEST(Cp437Win32, EveryByteMatchesMultiByteToWideChar) {
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    wchar_t expected = 0;
    // Without the wide character there is nothing to compare, so a missing code page ends the test
    // at once.
    ASSERT_EQ(::MultiByteToWideChar(437, MB_ERR_INVALID_CHARS, &byte, 1, &expected, 1), 1)
        << "byte " << b << ": no code page 437 here";
    // Four bytes hold any one UTF-8 character. The input length is given as 1, so n counts no
    // terminator.
    char utf8[4];
    int n = ::WideCharToMultiByte(CP_UTF8, 0, &expected, 1, utf8, sizeof utf8, nullptr, nullptr);
    EXPECT_EQ(cp437_to_utf8(std::string(1, byte)), std::string(utf8, static_cast<std::size_t>(n)))
        << "byte " << b;
  }
}

}  // namespace
}  // namespace brivalto::console
