// A run whose configuration names its files by absolute paths deep in the
// tree costs about what the same run with short relative paths costs: each
// folder on the way is opened once for the whole run, not once per look.
#include <filesystem>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "process_support.h"
#include "support.h"

namespace brivalto {
namespace {

using testing::ProcessOptions;
using testing::ProcessResult;

// The calls of one run of the tool in `cwd`, one line each.
std::size_t calls_of(const std::string& strace, const std::string& trace, const std::string& cwd,
                     const std::string& config) {
  ProcessOptions options;
  // A sanitized build's leak check cannot run under ptrace.
  options.environment.push_back({"ASAN_OPTIONS", "detect_leaks=0"});
  options.cwd = cwd;
  std::vector<std::string> command = {strace, "-f", "-qq", "-o", trace};
  for (const std::string& word : testing::tool_command()) command.push_back(word);
  command.insert(command.end(), {"-c", config});
  ProcessResult run = testing::run_program(command, options);
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  const std::string text = testing::read_file(trace);
  std::size_t lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

TEST(SystemCalls, AbsolutePathsSixFoldersDeepCostAtMostThirtyCallsMore) {
  const std::string strace = testing::on_path("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed";
  if (testing::tool_command().size() != 1)
    GTEST_SKIP() << "the tool runs behind an emulator, whose own calls strace would see";
  ProcessResult probe = testing::run_program({strace, "-f", "-o", "/dev/null", "true"});
  if (probe.status != 0)
    GTEST_SKIP() << "strace cannot trace here (ptrace not permitted?): " << probe.err;

  testing::TempDir dir;
  testing::TempDir traces;
  const std::string deep = dir / "a/b/c/d/e/f";
  std::filesystem::create_directories(deep + "/fd");
  std::filesystem::create_directories(deep + "/run");
  std::filesystem::create_directories(deep + "/etc");
  testing::write_file(deep + "/fd/outbound.his", encode_calls(testing::sample_calls(60)));
  testing::write_file(deep + "/fd/inbound.his", encode_calls(testing::sample_calls(60)));
  // The example's form: the mailer folder beside the folder the run is in.
  const std::string settings =
      "zeitraum 32767\r\nmaximal 50\r\nbbs Test Box\r\nignore 2:240/999\r\n";
  testing::write_file(deep + "/etc/relative.cfg",
                      "pfad ../fd/\r\noutbound out.ans\r\ninbound in.ans\r\n" + settings);
  testing::write_file(deep + "/etc/absolute.cfg", "pfad " + deep + "/fd/\r\noutbound " + deep +
                                                      "/run/out.ans\r\ninbound " + deep +
                                                      "/run/in.ans\r\n" + settings);
  const std::size_t relative =
      calls_of(strace, traces / "relative", deep + "/run", "../etc/relative.cfg");
  const std::size_t absolute =
      calls_of(strace, traces / "absolute", deep + "/run", deep + "/etc/absolute.cfg");
  EXPECT_LE(absolute, relative + 30)
      << "relative: " << relative << ", absolute: " << absolute << "\n"
      << testing::read_file(traces / "absolute");
}

}  // namespace
}  // namespace brivalto
