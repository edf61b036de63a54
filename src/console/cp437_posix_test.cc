// The code page table against the C library's converter.
#include <iconv.h>

#include <string>

#include "console/cp437.h"
#include "gtest/gtest.h"

namespace brivalto::console {
namespace {

// The C library's converter is an independent source for the table.
std::string iconv_cp437(const std::string& input) {
  iconv_t cd = ::iconv_open("UTF-8", "CP437");
  if (cd == reinterpret_cast<iconv_t>(-1)) return "";
  std::string out(input.size() * 4, '\0');
  char* in_ptr = const_cast<char*>(input.data());
  std::size_t in_left = input.size();
  char* out_ptr = out.data();
  std::size_t out_left = out.size();
  std::size_t r = ::iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  ::iconv_close(cd);
  if (r == static_cast<std::size_t>(-1)) return "";
  out.resize(out.size() - out_left);
  return out;
}

TEST(Cp437, EveryByteMatchesTheCLibrarysConverter) {
  for (int b = 0; b < 256; ++b) {
    std::string byte(1, static_cast<char>(b));
    std::string expected = iconv_cp437(byte);
    if (expected.empty()) GTEST_SKIP() << "no CP437 converter in this C library";
    EXPECT_EQ(cp437_to_utf8(byte), expected) << "byte " << b;
  }
}

}  // namespace
}  // namespace brivalto::console
