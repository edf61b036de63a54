// The history generator as a shell user meets it: its options, its usage
// text, and the files it writes or must not write.
#include <cstdint>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "history_writer.h"
#include "process_support.h"
#include "support.h"

namespace brivalto {
namespace {

using Outcome = testing::ProcessResult;

// Runs the built generator in `cwd`, standard input from `input` (a file).
Outcome run_histgen(const std::vector<std::string>& arguments, const std::string& cwd,
                    const std::string& input = "") {
  // The program's own command comes first and the test's arguments go behind it, so the order
  // given by a test is the order the program sees.
  std::vector<std::string> command = testing::built_program_command(BRIVALTO_HISTGEN_EXE);
  command.insert(command.end(), arguments.begin(), arguments.end());
  return testing::run_program(command, {.cwd = cwd, .stdin_path = input});
}

// Help must start with this text, while an error has it somewhere after the reason line.
constexpr std::string_view kUsage = "usage: brivalto-histgen";

TEST(Histgen, HelpGoesToStandardOutputAndWritesNoFile) {
  for (const char* option : {"--help", "-h"}) {
    // A new directory for each option, so a file written under --help cannot be mistaken for one
    // written under -h.
    testing::TempDir dir;
    Outcome r = run_histgen({option}, dir.path());
    EXPECT_EQ(r.status, 0) << option;
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the output begins with the usage text.
    EXPECT_EQ(r.out.rfind(kUsage, 0), 0u) << option << ": " << r.out;
    EXPECT_NE(r.out.find("--count N"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "") << option;
    EXPECT_EQ(testing::list_dir(dir.path()), std::vector<std::string>{}) << option;
  }
}

TEST(Histgen, WrongUseIsAnErrorWithUsageOnStandardError) {
  struct Case {
    std::vector<std::string> arguments;
    std::string reason;  // expected on standard error before the usage
  };
  // A value after --count is judged as its number even with a leading dash: "-3" gives the number
  // message, not "unknown option -3". A lone "-" counts as an unknown option, not as a file name.
  const Case cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"-x", "out.his"}, "unknown option -x"},
      {{"-"}, "unknown option -"},
      {{"out.his", "--verbose"}, "unknown option --verbose"},
      {{}, "one OUTPUT file is needed"},
      {{"a.his", "b.his"}, "one OUTPUT file is needed"},
      {{"--count"}, "--count needs a number"},
      {{"--count", "many", "out.his"}, "--count needs a number"},
      {{"--count", "-3", "out.his"}, "--count needs a number"},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    Outcome r = run_histgen(c.arguments, dir.path());
    // front() on an empty vector is undefined, so the case without arguments gets a label of its
    // own.
    std::string shown = c.arguments.empty() ? "(none)" : c.arguments.front();
    EXPECT_EQ(r.status, 2) << shown;
    EXPECT_EQ(r.out, "") << shown;
    // The newline closes the reason: without it, "unknown option -" would also match a message
    // about "-x".
    EXPECT_EQ(r.err.rfind("brivalto-histgen: " + c.reason + "\n", 0), 0u) << shown << ": " << r.err;
    EXPECT_NE(r.err.find(kUsage), std::string::npos) << shown;
    EXPECT_EQ(testing::list_dir(dir.path()), std::vector<std::string>{}) << shown;
  }
}

TEST(Histgen, WritesOneRecordPerCallLine) {
  testing::TempDir dir;
  const std::string first = "2026-10-01 00:00 2:240/5 0 0 0 (first record)";
  const std::string second = "2026-11-02 03:12 2:240/5.3 184 48213 1204882 Hub Nord";
  // Four lines go in and two records come out: the comment and the blank line are skipped. The
  // first call ends in CR LF, and its CR must not reach the record, since the expected call is
  // parsed without one.
  testing::write_file(dir / "calls.txt", "# a comment\n" + first + "\r\n\n" + second + "\n");
  Outcome r = run_histgen({"out.his"}, dir.path(), dir / "calls.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  Call a, b;
  ASSERT_TRUE(parse_call(first, a));
  ASSERT_TRUE(parse_call(second, b));
  EXPECT_EQ(testing::read_file(dir / "out.his"), encode_calls({a, b}));
}

TEST(Histgen, DoubleDashLetsAnOutputNameStartWithADash) {
  testing::TempDir dir;
  testing::write_file(dir / "calls.txt", "2026-10-01 00:00 2:240/5 0 0 0 First\n");
  Outcome r = run_histgen({"--", "-odd.his"}, dir.path(), dir / "calls.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  // One call makes 102 bytes, and three make 306 in the --count test, so the file is records alone
  // with no header.
  EXPECT_EQ(testing::read_file(dir / "-odd.his").size(), 102u);
}

TEST(Histgen, CountWritesThatManyGeneratedRecords) {
  testing::TempDir dir;
  Outcome r = run_histgen({"--count", "3", "out.his"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(testing::read_file(dir / "out.his").size(), 3u * 102u);
  Outcome again = run_histgen({"--count", "3", "again.his"}, dir.path());
  ASSERT_EQ(again.status, 0) << again.err;
  // A second run must give the same bytes, so the series may not depend on the clock, on chance or
  // on the output's name.
  EXPECT_EQ(testing::read_file(dir / "again.his"), testing::read_file(dir / "out.his"));
}

TEST(Histgen, TheSeriesIsTheSameOnEverySystem) {
  // Its byte counts come of products of the call's number that pass 32
  // bits long before the series reaches the benchmark's million calls.
  const Call call = generated_call(300000);
  // Both results fit in 32 bits themselves; what a narrower type would spoil is the product on the
  // way, which shows here as a different value.
  EXPECT_EQ(call.bytes_sent, std::int64_t{1700000});
  EXPECT_EQ(call.bytes_received, std::int64_t{2700000});
}

TEST(Histgen, FailuresSayWhatWentWrong) {
  testing::TempDir dir;
  // The bad line follows a good one, so the run has already met a valid call when it fails, and
  // still no output file may remain.
  testing::write_file(dir / "calls.txt", "2026-10-01 00:00 2:240/5 0 0 0 First\nnot a call\n");
  Outcome bad_line = run_histgen({"out.his"}, dir.path(), dir / "calls.txt");
  EXPECT_EQ(bad_line.status, 1);
  // Lines count from 1, and the whole of standard error is compared: a failure at work has status
  // 1 and no usage text, unlike wrong use with status 2.
  EXPECT_EQ(bad_line.err, "brivalto-histgen: line 2 is not a call: not a call\n");
  EXPECT_FALSE(testing::exists(dir / "out.his"));

  testing::write_file(dir / "good.txt", "2026-10-01 00:00 2:240/5 0 0 0 First\n");
  // The input is valid and the folder "missing" is never made, so only the output can cause this
  // failure.
  Outcome unwritable = run_histgen({"missing/out.his"}, dir.path(), dir / "good.txt");
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_EQ(unwritable.err, "brivalto-histgen: cannot write missing/out.his\n");
}

}  // namespace
}  // namespace brivalto
