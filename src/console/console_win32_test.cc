// The console on a Windows console window: what the sysop reads there.
//
// Needs a console the process can read back from. On Windows every console
// is one; wine gives a process one only when it runs on a terminal, which
// is why CTest starts these tests under script(1) there.
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "gtest/gtest.h"
#include "platform/scoped_handle_win32.h"
#include "platform/terminal.h"
#include "platform/windows_preamble_win32.h"

namespace brivalto::console {
namespace {

// A screen buffer of its own, put in place of standard output and error for
// the test, so that the real console is left alone.
class Win32Console : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_out_ = ::GetStdHandle(STD_OUTPUT_HANDLE);
    saved_err_ = ::GetStdHandle(STD_ERROR_HANDLE);
    saved_code_page_ = ::GetConsoleOutputCP();
    buffer_.reset(::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                              CONSOLE_TEXTMODE_BUFFER, nullptr));
    DWORD mode = 0;
    if (!buffer_ || !::GetConsoleMode(buffer_.get(), &mode)) {
      // Where a console was promised, its absence is a failure.
      if (std::getenv("BRIVALTO_REQUIRE_CONSOLE") != nullptr) FAIL() << "no console";
      GTEST_SKIP() << "no console to read back from";
    }
    COORD size = {80, 25};
    ::SetConsoleScreenBufferSize(buffer_.get(), size);
    ::SetStdHandle(STD_OUTPUT_HANDLE, buffer_.get());
    ::SetStdHandle(STD_ERROR_HANDLE, buffer_.get());
  }

  void TearDown() override {
    ::SetStdHandle(STD_OUTPUT_HANDLE, saved_out_);
    ::SetStdHandle(STD_ERROR_HANDLE, saved_err_);
    if (saved_code_page_ != 0) ::SetConsoleOutputCP(saved_code_page_);
    buffer_.reset();
  }

  std::wstring row(SHORT y, DWORD length) {
    std::wstring text(length, L'\0');
    DWORD read = 0;
    COORD at = {0, y};
    EXPECT_TRUE(::ReadConsoleOutputCharacterW(buffer_.get(), text.data(), length, at, &read));
    text.resize(read);
    return text;
  }

  COORD cursor() {
    CONSOLE_SCREEN_BUFFER_INFO info = {};
    EXPECT_TRUE(::GetConsoleScreenBufferInfo(buffer_.get(), &info));
    return info.dwCursorPosition;
  }

  platform::ScopedHandle buffer_;
  HANDLE saved_out_ = nullptr;
  HANDLE saved_err_ = nullptr;
  UINT saved_code_page_ = 0;
};

TEST_F(Win32Console, ShowsCodePage437TextWhateverTheConsolesCodePage) {
  for (UINT code_page : {437u, 850u, 1252u, 65001u}) {
    if (!::SetConsoleOutputCP(code_page)) continue;
    COORD origin = {0, 0};
    ::SetConsoleCursorPosition(buffer_.get(), origin);
    StandardStreams console;
    console.write(
        "\x99"
        "ffne: \xC9\xCD\xBB\r\n");
    console.write_error(
        "Zur\x81"
        "ck \xE1\xB0\r\n");
    EXPECT_EQ(row(0, 10), L"\u00d6ffne: \u2554\u2550\u2557") << code_page;
    EXPECT_EQ(row(1, 9), L"Zur\u00fcck \u00df\u2591") << code_page;
    EXPECT_EQ(cursor().Y, 2) << "CR LF ends the line";
  }
}

TEST_F(Win32Console, ClearScreenBlanksTheBufferAndStartsAtTheTop) {
  StandardStreams console;
  for (int i = 0; i < 30; ++i) console.write("Zeile\r\n");  // scrolls the buffer
  console.clear_screen();
  EXPECT_EQ(cursor().X, 0);
  EXPECT_EQ(cursor().Y, 0);
  for (SHORT y = 0; y < 25; ++y) EXPECT_EQ(row(y, 80), std::wstring(80, L' ')) << "row " << y;
  console.write("Brivalto\r\n");
  EXPECT_EQ(row(0, 8), L"Brivalto");
  EXPECT_EQ(row(1, 8), std::wstring(8, L' '));
}

TEST_F(Win32Console, StandardStreamsSeeAConsole) {
  EXPECT_TRUE(platform::stdout_is_terminal());
  EXPECT_TRUE(platform::stderr_is_terminal());
}

}  // namespace
}  // namespace brivalto::console
