// The console: where progress and messages go.
//
// Callers hand over code page 437 bytes with CR LF line ends; the
// implementation decides how they reach the person or the log.
#ifndef BRIVALTO_CONSOLE_CONSOLE_H_
#define BRIVALTO_CONSOLE_CONSOLE_H_

#include <string>
#include <string_view>

namespace brivalto {

class Console {
 public:
  virtual ~Console() = default;
  // Writes code page 437 text.
  virtual void write(std::string_view cp437) = 0;
  // Clears the whole screen where there is one to clear.
  virtual void clear_screen() = 0;
};

// Standard output. Bytes go out unchanged when it is a pipe or a file, so
// scripts and logs get code page 437; a terminal whose locale uses UTF-8
// gets the same text transcoded, so that umlauts and boxes read right.
class StandardOutput : public Console {
 public:
  // Looks at standard output and the locale once.
  StandardOutput();
  void write(std::string_view cp437) override;
  void clear_screen() override;

 private:
  bool terminal_;
  bool utf8_;
};

// Keeps everything written, for tests and for callers that want the text.
class CapturedConsole : public Console {
 public:
  void write(std::string_view cp437) override { text += cp437; }
  void clear_screen() override { ++clears; }

  std::string text;
  int clears = 0;
};

}  // namespace brivalto

#endif  // BRIVALTO_CONSOLE_CONSOLE_H_
