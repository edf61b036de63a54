/*
 * Feeds a table of argument lists to the interpreter and compares the action and configuration
 * file name that come back.
 */
#include "app/command_line.h"

#include "gtest/gtest.h"

namespace brivalto::app {
namespace {

using Action = CommandLine::Action;

TEST(CommandLine, OnlyTheSecondCharacterOfTheFirstArgumentDecides) {
  struct Case {
    std::vector<std::string> arguments;
    Action action;
    std::string config_file;
  };
  // Near pairs show the rule: -vorschau has 'v' in second place and asks for the version, while
  // --vorschau has '-' there and is unknown. What follows -c is taken as a name even if it looks
  // like an option.
  const Case cases[] = {
      {{}, Action::kRun, "BRIVALTO.CFG"},
      {{"-h"}, Action::kHelp, "BRIVALTO.CFG"},
      {{"/h"}, Action::kHelp, "BRIVALTO.CFG"},
      {{"xh"}, Action::kHelp, "BRIVALTO.CFG"},
      {{"-?"}, Action::kHelp, "BRIVALTO.CFG"},
      {{"-help", "-v"}, Action::kHelp, "BRIVALTO.CFG"},
      {{"-v"}, Action::kVersion, "BRIVALTO.CFG"},
      {{"-verbose"}, Action::kVersion, "BRIVALTO.CFG"},
      {{"-c", "my.cfg"}, Action::kRun, "my.cfg"},
      {{"/config", "dir/x.cfg"}, Action::kRun, "dir/x.cfg"},
      {{"-c"}, Action::kDashCWithoutFile, "BRIVALTO.CFG"},
      {{"-c", "a", "b"}, Action::kDashCWithoutFile, "BRIVALTO.CFG"},
      {{"-H"}, Action::kUnknownParameter, "BRIVALTO.CFG"},
      {{"-V"}, Action::kUnknownParameter, "BRIVALTO.CFG"},
      {{"-"}, Action::kUnknownParameter, "BRIVALTO.CFG"},
      {{""}, Action::kUnknownParameter, "BRIVALTO.CFG"},
      {{"h"}, Action::kUnknownParameter, "BRIVALTO.CFG"},
      {{"--c", "x"}, Action::kUnknownParameter, "BRIVALTO.CFG"},
      // The preview is a program of its own: here --vorschau is a long
      // option, unknown as every other.
      {{"--vorschau"}, Action::kUnknownParameter, "BRIVALTO.CFG"},
      {{"--vorschau", "-c", "my.cfg"}, Action::kUnknownParameter, "BRIVALTO.CFG"},
      {{"--Vorschau"}, Action::kUnknownParameter, "BRIVALTO.CFG"},
      {{"-vorschau"}, Action::kVersion, "BRIVALTO.CFG"},
      {{"-c", "--vorschau"}, Action::kRun, "--vorschau"},
  };
  for (const Case& c : cases) {
    // An empty list has no element 0 to show; the quotes keep an empty argument visible in a
    // failure message.
    std::string shown = c.arguments.empty() ? "(none)" : "'" + c.arguments[0] + "'";
    CommandLine line = interpret_command_line(c.arguments);
    EXPECT_EQ(line.action, c.action) << shown;
    // Checked for help and error cases too, so an action that reads no file must leave the default
    // name in place.
    EXPECT_EQ(line.config_file, c.config_file) << shown;
  }
}

}  // namespace
}  // namespace brivalto::app
