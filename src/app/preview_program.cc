/*
 * Answers the preview's command line and, unless that already settles the run, shows the preview.
 * Help and command line errors return from the switch straight away; only a preview goes on past
 * it. The preview then writes through a console that notes whether standard output got any text,
 * and the hint about a terminal without UTF-8 depends on that note. One RunFiles serves the
 * preview and the hints alike.
 */
#include "app/preview_program.h"

#include <string>
#include <string_view>

#include "app/exit_status.h"
#include "app/preview.h"
#include "app/preview_command_line.h"
#include "app/spelling_hints.h"
#include "console/failure_text.h"
#include "files/run_files.h"
#include "texts.h"

namespace brivalto::app {

namespace {

// Notes whether anything reached standard output.
class WatchedConsole final : public console::Console {
 public:
  explicit WatchedConsole(console::Console& console) : console_(console) {}
  void write(std::string_view cp437) override {
    // Once set, the note stays set; an empty write doesn't count, and neither do errors or a
    // cleared screen.
    written_ = written_ || !cp437.empty();
    console_.write(cp437);
  }
  void write_error(std::string_view cp437) override { console_.write_error(cp437); }
  void clear_screen() override { console_.clear_screen(); }
  bool written() const { return written_; }

 private:
  console::Console& console_;
  bool written_ = false;
};

// Ends the hint with a command line for the same preview: the program's name, and -c with the file
// name quoted for the shell if one was given. Without -c those two parts stay empty.
void hint_utf8_line(console::Console& console, const PreviewCommandLine& command_line,
                    const files::RunFiles& files) {
  const bool named = command_line.config_file_given;
  console::write_hint(
      console, {text::kHintNotUtf8, text::kHintNotUtf8Locale, text::kPreviewProgram,
                named ? text::kHintDashC : std::string_view(),
                named ? files.syntax().shell_word(command_line.config_file) : std::string()});
}

}  // namespace

int run_preview_program(const std::vector<std::string>& arguments, const Date& today,
                        console::Console& console, platform::FileSystem& fs,
                        bool terminal_without_utf8) {
  // As in a run, each folder on the paths is opened once.
  files::RunFiles run_files(fs);
  const PreviewCommandLine command_line = interpret_preview_command_line(arguments);
  switch (command_line.action) {
    case PreviewCommandLine::Action::kHelp:
      console.write(text::kPreviewHelp);
      return kExitSuccess;
    case PreviewCommandLine::Action::kDashCWithoutFile: {
      console.write_error(text::kDashCWithoutFile);
      console.write_error(text::kPreviewHelpHint);
      // This action arises only when the first argument is -c, so the list isn't empty and the
      // subtraction can't wrap: -c a b gives 2, -c alone gives 0.
      const std::size_t files = arguments.size() - 1;
      console::write_reason(
          console, files < 1 ? std::string(text::kReasonDashCNoFile)
                             : std::string(text::kReasonDashCManyFiles) + std::to_string(files));
      return kExitCommandLine;
    }
    case PreviewCommandLine::Action::kUnknownParameter: {
      // The index is in range: it is 1 only if something follows -h.
      const std::string& unknown = arguments[command_line.at];
      std::string line(text::kUnknownParameter);
      line += unknown;
      line += text::kLineEnd;
      console.write_error(line);
      console.write_error(text::kPreviewHelpHint);
      console::write_reason(console, unknown.starts_with("--") ? text::kReasonPreviewLongOption
                                                               : text::kReasonPreviewParameter);
      hint_parameter_is_file(console, unknown, run_files, text::kPreviewProgram);
      return kExitCommandLine;
    }
    case PreviewCommandLine::Action::kPreview:
      break;
  }
  WatchedConsole watched(console);
  const int status = run_preview(command_line.config_file, command_line.config_file_given, today,
                                 watched, run_files);
  // Asked only after the preview has ended, when the note is final. The status plays no part: a
  // failed preview that wrote nothing gets no hint, one that wrote something does.
  if (terminal_without_utf8 && watched.written()) hint_utf8_line(console, command_line, run_files);
  return status;
}

}  // namespace brivalto::app
