/*
 * Checks the preview's command line against a table: action, file name, whether the file was
 * named, and the argument an error points at.
 */
#include "app/preview_command_line.h"

#include "gtest/gtest.h"

namespace brivalto::app {
namespace {

using Action = PreviewCommandLine::Action;

TEST(PreviewCommandLine, TakesDashCFileOrDashHEachAlone) {
  struct Case {
    std::vector<std::string> arguments;
    Action action;
    std::string config_file;
    std::size_t at;
  };
  // Spellings such as -help, /h and -? are refused here because arguments are compared whole.
  // After -c the next argument is a file name whatever it looks like, so -c -h previews with a
  // file called -h.
  const Case cases[] = {
      {{}, Action::kPreview, "BRIVALTO.CFG", 0},
      {{"-c", "my.cfg"}, Action::kPreview, "my.cfg", 0},
      {{"-c", "-h"}, Action::kPreview, "-h", 0},
      {{"-h"}, Action::kHelp, "BRIVALTO.CFG", 0},
      {{"-c"}, Action::kDashCWithoutFile, "BRIVALTO.CFG", 0},
      {{"-c", "a", "b"}, Action::kDashCWithoutFile, "BRIVALTO.CFG", 0},
      // Each argument whole: no second character decides here.
      {{"-help"}, Action::kUnknownParameter, "BRIVALTO.CFG", 0},
      {{"/h"}, Action::kUnknownParameter, "BRIVALTO.CFG", 0},
      {{"-?"}, Action::kUnknownParameter, "BRIVALTO.CFG", 0},
      {{"-H"}, Action::kUnknownParameter, "BRIVALTO.CFG", 0},
      {{"-C", "my.cfg"}, Action::kUnknownParameter, "BRIVALTO.CFG", 0},
      {{"/c", "my.cfg"}, Action::kUnknownParameter, "BRIVALTO.CFG", 0},
      {{"-config", "my.cfg"}, Action::kUnknownParameter, "BRIVALTO.CFG", 0},
      {{"my.cfg"}, Action::kUnknownParameter, "BRIVALTO.CFG", 0},
      {{"--vorschau"}, Action::kUnknownParameter, "BRIVALTO.CFG", 0},
      {{"--help"}, Action::kUnknownParameter, "BRIVALTO.CFG", 0},
      {{""}, Action::kUnknownParameter, "BRIVALTO.CFG", 0},
      // After -h nothing may follow; the error is about what does.
      {{"-h", "-c"}, Action::kUnknownParameter, "BRIVALTO.CFG", 1},
      {{"-v"}, Action::kUnknownParameter, "BRIVALTO.CFG", 0},
  };
  for (const Case& c : cases) {
    std::string shown = c.arguments.empty() ? "(none)" : "'" + c.arguments[0] + "'";
    PreviewCommandLine line = interpret_preview_command_line(c.arguments);
    EXPECT_EQ(line.action, c.action) << shown;
    EXPECT_EQ(line.config_file, c.config_file) << shown;
    // Only -c with one file leads to a preview from a list that isn't empty, so the flag must be
    // true for just those cases; the empty list previews with the default name and the flag false.
    EXPECT_EQ(line.config_file_given, c.action == Action::kPreview && !c.arguments.empty())
        << shown;
    // The index is 1 only where something follows -h, and 0 in the other cases, including those
    // without an error.
    EXPECT_EQ(line.at, c.at) << shown;
  }
}

}  // namespace
}  // namespace brivalto::app
