// The console: where progress and messages go.
//
// Callers hand over code page 437 bytes with CR LF line ends; the
// implementation decides how they reach the person or the log.
#ifndef BRIVALTO_CONSOLE_CONSOLE_H_
#define BRIVALTO_CONSOLE_CONSOLE_H_

#include <initializer_list>
#include <string_view>

namespace brivalto::console {

class Console {
 public:
  virtual ~Console() = default;
  // Writes code page 437 text: the system's own messages, which scripts
  // and logs read.
  virtual void write(std::string_view cp437) = 0;
  // Writes a progress line, what the run is doing (the settings it read,
  // the files it opens): written as the messages are, and left out where
  // only the outcome is wanted (a preview).
  virtual void write_progress(std::string_view cp437) { write(cp437); }
  // Writes code page 437 text that explains: the reason for a failure, a
  // hint about the configuration. Kept apart so the messages stay exact.
  virtual void write_error(std::string_view cp437) = 0;
  // Clears the whole screen where there is one to clear.
  virtual void clear_screen() = 0;
};

// Writes the pieces of a message with one write: a log that is read while
// the tool runs never shows half a line.
void write_joined(Console& console, std::initializer_list<std::string_view> pieces);
// The same for a progress line.
void write_progress_joined(Console& console, std::initializer_list<std::string_view> pieces);

// Standard output for messages, standard error for explanations. Bytes go
// out unchanged to a pipe or a file, so scripts and logs get code page 437;
// a terminal whose locale uses UTF-8 gets the same text transcoded, so that
// umlauts and boxes read right. Each stream is judged on its own.
class StandardStreams : public Console {
 public:
  // Looks at both streams and the locale once.
  StandardStreams();
  void write(std::string_view cp437) override;
  void write_error(std::string_view cp437) override;
  void clear_screen() override;

 private:
  bool terminal_;
  bool utf8_;
  bool error_utf8_;
};

}  // namespace brivalto::console

#endif  // BRIVALTO_CONSOLE_CONSOLE_H_
