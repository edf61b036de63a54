// A console that keeps everything written, for tests and fuzz targets.
#ifndef BRIVALTO_TESTS_CAPTURED_CONSOLE_H_
#define BRIVALTO_TESTS_CAPTURED_CONSOLE_H_

#include <string>
#include <string_view>

#include "all_layers.h"
#include "console/console.h"

namespace brivalto {

class CapturedConsole : public Console {
 public:
  void write(std::string_view cp437) override { text += cp437; }
  void write_error(std::string_view cp437) override { errors += cp437; }
  void clear_screen() override { ++clears; }

  std::string text;    // standard output
  std::string errors;  // standard error
  int clears = 0;
};

}  // namespace brivalto

#endif  // BRIVALTO_TESTS_CAPTURED_CONSOLE_H_
