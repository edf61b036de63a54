// The installed documentation says what the tool does: the man page quotes
// the console texts as the tool writes them, and the commented
// configuration is one the tool reads without a fault.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "captured_console.h"
#include "config/read_configuration.h"
#include "console/cp437.h"
#include "gtest/gtest.h"
#include "process_support.h"
#include "support.h"
#include "texts.h"

namespace brivalto {
namespace {

const std::string kSource = BRIVALTO_SOURCE_DIR;

// Left margin of a display (.EX) at the top level of a section.
constexpr std::string_view kDisplayIndent = "       ";

// Removes the overstrikes of bold and underline ("X\bX", "_\bX"): the
// character before each backspace goes, with all its UTF-8 bytes.
std::string without_overstrike(const std::string& rendered) {
  std::string plain;
  for (char c : rendered) {
    if (c != '\b') {
      plain += c;
      continue;
    }
    while (!plain.empty() && (static_cast<unsigned char>(plain.back()) & 0xC0) == 0x80)
      plain.pop_back();
    if (!plain.empty()) plain.pop_back();
  }
  return plain;
}

// The man page as a reader sees it, one entry per line; empty when mandoc
// is not installed. Wide, so that no filled line breaks inside a text.
std::vector<std::string> rendered_man_page() {
  std::vector<std::string> lines;
  std::string mandoc = BRIVALTO_MANDOC;
  if (mandoc.empty()) return lines;
  std::string command = mandoc + " -T utf8 -O width=200 " + kSource + "/docs/brivalto.1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return lines;
  std::string rendered;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) rendered.append(buffer, n);
  EXPECT_EQ(::pclose(pipe), 0) << command;
  std::istringstream in(without_overstrike(rendered));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Console text as UTF-8 lines, without the empty lines around it.
std::vector<std::string> console_lines(std::string_view cp437) {
  std::string text = cp437_to_utf8(cp437);
  std::vector<std::string> lines;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::size_t first = 0;
  while (first < lines.size() && lines[first].empty()) ++first;
  return {lines.begin() + static_cast<long>(first), lines.end()};
}

// A tab in the tool's text stands for blanks up to the next tab stop, and
// the renderer sets its stops differently from a terminal: one or more.
bool line_matches(std::string_view shown, std::string_view expected) {
  std::size_t tab = expected.find('\t');
  if (tab == std::string_view::npos) return shown == expected;
  if (shown.substr(0, tab) != expected.substr(0, tab)) return false;
  shown.remove_prefix(tab);
  std::size_t blanks = shown.find_first_not_of(' ');
  if (blanks == 0 || blanks == std::string_view::npos) return false;
  return line_matches(shown.substr(blanks), expected.substr(tab + 1));
}

// Whether `expected` stands in the page as one display, line after line.
bool shown_as_display(const std::vector<std::string>& page,
                      const std::vector<std::string>& expected) {
  for (std::size_t start = 0; start + expected.size() <= page.size(); ++start) {
    bool all = true;
    for (std::size_t i = 0; i < expected.size() && all; ++i) {
      const std::string& shown = page[start + i];
      all = expected[i].empty()
                ? shown.empty()
                : shown.rfind(kDisplayIndent, 0) == 0 &&
                      line_matches(std::string_view(shown).substr(kDisplayIndent.size()),
                                   expected[i]);
    }
    if (all) return true;
  }
  return false;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

class ManPage : public ::testing::Test {
 protected:
  void SetUp() override {
    page_ = rendered_man_page();
    if (page_.empty()) GTEST_SKIP() << "mandoc not installed";
  }
  std::vector<std::string> page_;
};

TEST_F(ManPage, ShowsTheHelpAndVersionScreensAsWritten) {
  std::string help = std::string(text::kBanner) + std::string(text::kNoticeOfRights) +
                     std::string(text::kHelpBody);
  std::string version = std::string(text::kBanner) + std::string(text::kNoticeOfRights) +
                        std::string(text::kVersionBody);
  EXPECT_TRUE(shown_as_display(page_, console_lines(help))) << joined(console_lines(help));
  EXPECT_TRUE(shown_as_display(page_, console_lines(version))) << joined(console_lines(version));
}

TEST_F(ManPage, ShowsARunOfTheExampleAsWritten) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir / "build");
  std::filesystem::copy(kSource + "/examples", dir / "examples");
  testing::ProcessResult r =
      testing::run_tool({"-c", "../examples/brivalto.cfg"}, {.cwd = dir / "build"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(shown_as_display(page_, console_lines(r.out))) << joined(console_lines(r.out));
}

TEST_F(ManPage, QuotesEveryMessage) {
  // Each text, split where the tool puts in a value or a tab.
  const std::vector<std::string_view> texts = {
      text::kUsingConfig,       text::kDashCWithoutFile, text::kUnknownParameter,
      text::kHelpHint,          text::kConfigFailed,     text::kConfigOpenFailed,
      text::kReadingConfig,     text::kUnknownKeyword,   text::kEchoPath,
      text::kEchoPeriod,        text::kEchoPeriodUnit,   text::kEchoOutbound,
      text::kEchoInbound,       text::kEchoBbs,          text::kEchoMaximum,
      text::kEchoMaximumUnit,   text::kIgnoreCount,      text::kIgnoreCountUnit,
      text::kMissingPath,       text::kMissingPeriod,    text::kMissingOutbound,
      text::kMissingInbound,    text::kMissingMaximum,   text::kMissingBbs,
      text::kCannotOpen,        text::kCannotOpenEnd,    text::kWriteFailed,
      text::kClosingUnindented, text::kTitleOutgoing,    text::kTitleIncoming,
      text::kFooterSignature,   text::kHeadDate,         text::kHeadTime,
      text::kHeadName,          text::kHeadAddress,      text::kHeadDuration,
      text::kHeadSent,          text::kHeadReceived,     text::kKilobytes};
  const std::string page = joined(page_);
  for (std::string_view cp437 : texts) {
    for (const std::string& line : console_lines(cp437)) {
      std::istringstream pieces(line);
      for (std::string piece; std::getline(pieces, piece, '\t');) {
        if (piece.find_first_not_of(' ') == std::string::npos) continue;
        EXPECT_NE(page.find(piece), std::string::npos)
            << "not in the man page: \"" << piece << "\"";
      }
    }
  }
}

// The commented configurations shipped for Linux and, in the ZIP, for Windows.
TEST(ExampleConfiguration, IsReadWithoutFaultOrSurprise) {
  const std::pair<std::string, char> examples[] = {
      {kSource + "/docs/brivalto.cfg.example", '/'},
      {kSource + "/docs/windows/BRIVALTO-EXAMPLE.CFG", '\\'},
  };
  for (const auto& [file, separator] : examples) {
    Settings settings;
    CapturedConsole console;
    ASSERT_TRUE(read_configuration(file, settings, console)) << file << "\n" << console.text;
    EXPECT_EQ(console.text.find(text::kUnknownKeyword), std::string::npos) << file;
    EXPECT_EQ(console.errors, "") << file << ": no reason, no hint";

    // What the tool would silently read otherwise: a line's rest as a line
    // of its own, blanks that end a file name, a directory glued to a name.
    std::istringstream lines(testing::read_file(file));
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
      ++number;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      EXPECT_LE(line.size(), 78u) << file << " line " << number;
      if (!line.empty() && line.front() != ';') {
        EXPECT_NE(line.back(), ' ') << file << " line " << number << " ends with a blank";
      }
    }
    ASSERT_FALSE(settings.mailer_directory.empty()) << file;
    EXPECT_EQ(settings.mailer_directory.back(), separator) << file;
    EXPECT_EQ(settings.outbound_screen.find(separator == '/' ? '\\' : '/'), std::string::npos)
        << file << ": paths of the other system";
    // Plain ASCII reads the same in code page 437 and in UTF-8.
    std::string bytes = testing::read_file(file);
    EXPECT_EQ(std::find_if(bytes.begin(), bytes.end(),
                           [](char c) { return static_cast<unsigned char>(c) >= 0x80; }),
              bytes.end())
        << file;
  }
}

}  // namespace
}  // namespace brivalto
