// The documentation says what the tool does: the man page quotes the console
// texts as the tool writes them and shows a run and a preview of the
// example, the README and the man page give the exit statuses the tool
// returns, the claims on a screen's height, on a named pipe as screen and on
// a file named without -c hold, the README stays short and points to man
// page sections that exist, the notice of rights matches
// LICENSE, and the commented configurations are ones the tool reads without
// a fault.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "captured_console.h"
#include "config/read_configuration.h"
#include "console/cp437.h"
#include "gtest/gtest.h"
#include "process_support.h"
#include "stats/history_record.h"
#include "stats/screen_layout.h"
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

// A man page under docs/ as a reader sees it, one entry per line; empty
// when mandoc is not installed. Wide, so that no filled line breaks inside
// a text or an exit status's paragraph.
std::vector<std::string> rendered_man_page(const std::string& name = "brivalto.1",
                                           int width = 250) {
  std::vector<std::string> lines;
  std::string mandoc = BRIVALTO_MANDOC;
  if (mandoc.empty()) return lines;
  std::string command =
      mandoc + " -T utf8 -O width=" + std::to_string(width) + " " + kSource + "/docs/" + name;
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

// The standard output of `command`, run by the shell.
std::string output_of(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  EXPECT_EQ(::pclose(pipe), 0) << command;
  return output;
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

// The preview's lines on standard error, in its own man page: the example's
// screens are shown as they are written, and a line for each.
TEST_F(ManPage, ShowsAPreviewOfTheExampleAsWritten) {
  const std::vector<std::string> page = rendered_man_page("brivalto-vorschau.1");
  testing::TempDir dir;
  std::filesystem::create_directory(dir / "build");
  std::filesystem::copy(kSource + "/examples", dir / "examples");
  testing::ProcessResult r =
      testing::run_preview({"-c", "../examples/brivalto.cfg"}, {.cwd = dir / "build"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(testing::list_dir(dir / "build"), std::vector<std::string>{}) << "nothing written";
  // The example's screens, but for the day in their headers.
  auto without_dates = [](std::string screens) {
    const std::string before_date = "\x1b[0m\x1b[1m\x1b[37m\x1b[44m";
    for (std::size_t at = screens.find(before_date); at != std::string::npos;
         at = screens.find(before_date, at + 1))
      if (at + before_date.size() + 8 <= screens.size() &&
          screens[at + before_date.size() + 2] == '.')
        screens.replace(at + before_date.size(), 8, "DD.MM.YY");
    return screens;
  };
  const std::string example = testing::read_file(kSource + "/examples/outgoing.ans") +
                              testing::read_file(kSource + "/examples/incoming.ans");
  const std::string undated = without_dates(example);
  std::size_t dates = 0;
  for (std::size_t at = undated.find("DD.MM.YY"); at != std::string::npos;
       at = undated.find("DD.MM.YY", at + 1))
    ++dates;
  ASSERT_EQ(dates, 2u) << "a date in each screen's header";
  EXPECT_TRUE(without_dates(r.out) == undated) << "the example's screens";
  EXPECT_TRUE(shown_as_display(page, console_lines(r.err))) << joined(console_lines(r.err));
  EXPECT_NE(joined(page).find("brivalto-vorschau -c ../examples/brivalto.cfg"), std::string::npos);
}

// HTML text as UTF-8: "&#x00D6;" is "Ö", "&amp;" is "&".
std::string without_entities(const std::string& html) {
  std::string text;
  static const std::regex entity(R"(&#x([0-9A-Fa-f]+);|&amp;|&lt;|&gt;|&quot;)");
  std::size_t at = 0;
  for (std::sregex_iterator it(html.begin(), html.end(), entity), end; it != end; ++it) {
    text += html.substr(at, static_cast<std::size_t>(it->position()) - at);
    at = static_cast<std::size_t>(it->position() + it->length());
    const std::string whole = (*it)[0];
    if (whole == "&amp;")
      text += '&';
    else if (whole == "&lt;")
      text += '<';
    else if (whole == "&gt;")
      text += '>';
    else if (whole == "&quot;")
      text += '"';
    else {
      const unsigned long code = std::stoul((*it)[1], nullptr, 16);
      if (code < 0x80) {
        text += static_cast<char>(code);
      } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
      } else {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
      }
    }
  }
  return text + html.substr(at);
}

// Each .TP entry's tag stands on one line of its own, in the source and as
// a reader sees it at 80 columns: a tag written on two macro lines would
// put its second half into the entry's text.
TEST_F(ManPage, EveryEntrysTagRendersOnOneLine) {
  for (const char* name : {"brivalto.1", "brivalto-vorschau.1", "brivalto-histgen.1"}) {
    std::istringstream source(testing::read_file(kSource + "/docs/" + name));
    std::vector<std::string> lines;
    for (std::string line; std::getline(source, line);) lines.push_back(line);
    static const std::regex font_macro(R"(^\.(B|I|BR|BI|IR|RB|RI|IB)( .*)?$)");
    std::size_t tags = 0;
    for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
      if (lines[i] != ".TP") continue;
      ++tags;
      EXPECT_FALSE(std::regex_match(lines[i + 2], font_macro))
          << name << " line " << i + 2 << ": the tag " << lines[i + 1] << " goes on in "
          << lines[i + 2];
    }
    EXPECT_GT(tags, 0u) << name;

    // The tags as mandoc reads them, each looked for on one rendered line.
    std::string html =
        output_of(std::string(BRIVALTO_MANDOC) + " -T html " + kSource + "/docs/" + name);
    static const std::regex tag(R"(<dt[^>]*>([\s\S]*?)</dt>)");
    // As mandoc and, where it is installed, as man's groff renders them.
    std::vector<std::string> rendered;
    for (const std::string& line : rendered_man_page(name, 80))
      rendered.push_back(std::regex_replace(line, std::regex(" +"), " "));
    std::vector<std::string> by_groff;
    if (const std::string groff = testing::on_path("groff"); !groff.empty()) {
      std::istringstream page(output_of(groff + " -man -Tutf8 -rLL=80n -P-cbou " + kSource +
                                        "/docs/" + name + " 2>/dev/null"));
      for (std::string line; std::getline(page, line);)
        by_groff.push_back(std::regex_replace(line, std::regex(" +"), " "));
    }
    std::size_t found = 0;
    for (std::sregex_iterator it(html.begin(), html.end(), tag), end; it != end; ++it) {
      std::string text = std::regex_replace((*it)[1].str(), std::regex("<[^>]*>"), "");
      text = std::regex_replace(text, std::regex("\\s+"), " ");
      text = without_entities(text);
      text = std::regex_replace(text, std::regex("^ | $"), "");
      ++found;
      auto on_one_line = [&](const std::vector<std::string>& page) {
        return std::any_of(page.begin(), page.end(), [&](const std::string& line) {
          return line.find(text) != std::string::npos;
        });
      };
      EXPECT_TRUE(on_one_line(rendered))
          << name << ": the tag \"" << text << "\" is not on one line";
      if (!by_groff.empty()) {
        EXPECT_TRUE(on_one_line(by_groff))
            << name << ": as groff renders it, the tag \"" << text << "\" is not on one line";
      }
    }
    EXPECT_EQ(found, tags) << name << ": every .TP has its tag";
  }
}

// The man page's table of the record fields the tool reads: each row's
// offset and size, written into a record, decode as the field it names.
TEST_F(ManPage, GivesTheHistoryRecordFieldsTheToolReads) {
  auto start =
      std::find(page_.begin(), page_.end(), std::string(kDisplayIndent) + "offset  size  field");
  ASSERT_NE(start, page_.end()) << joined(page_);
  static const std::regex row(R"(^ +([0-9]+) +([0-9]+|n) +(.+)$)");
  // A field by the words its row begins with.
  using Field = std::int64_t (*)(const HistoryRecord&);
  const std::vector<std::pair<std::string, Field>> fields = {
      {"year", [](const HistoryRecord& r) -> std::int64_t { return r.year; }},
      {"month", [](const HistoryRecord& r) -> std::int64_t { return r.month; }},
      {"day", [](const HistoryRecord& r) -> std::int64_t { return r.day; }},
      {"hour", [](const HistoryRecord& r) -> std::int64_t { return r.hour; }},
      {"minute", [](const HistoryRecord& r) -> std::int64_t { return r.minute; }},
      {"zone", [](const HistoryRecord& r) -> std::int64_t { return r.zone; }},
      {"net", [](const HistoryRecord& r) -> std::int64_t { return r.net; }},
      {"node", [](const HistoryRecord& r) -> std::int64_t { return r.node; }},
      {"point", [](const HistoryRecord& r) -> std::int64_t { return r.point; }},
      {"duration", [](const HistoryRecord& r) -> std::int64_t { return r.duration; }},
      {"bytes received", [](const HistoryRecord& r) -> std::int64_t { return r.bytes_received; }},
      {"bytes sent", [](const HistoryRecord& r) -> std::int64_t { return r.bytes_sent; }},
  };
  std::size_t numbers = 0;
  bool name = false;
  for (auto line = start + 1; line != page_.end() && !line->empty(); ++line) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(*line, m, row)) << *line;
    const std::size_t offset = std::stoul(m[1]);
    const std::string size = m[2], words = m[3];
    unsigned char bytes[kHistoryRecordSize] = {};
    if (words.starts_with("name length")) {
      // The length and the name after it: 30 stored, 21 shown.
      EXPECT_EQ(size, "1");
      bytes[offset] = 30;
      continue;
    }
    if (size == "n") {
      ASSERT_NE(words.find("first 21 characters"), std::string::npos) << words;
      bytes[20] = 30;
      for (std::size_t i = 0; i < 30; ++i) bytes[offset + i] = static_cast<unsigned char>('A' + i);
      EXPECT_EQ(decode_history_record(bytes).name, "ABCDEFGHIJKLMNOPQRSTU") << *line;
      name = true;
      continue;
    }
    // A value of every byte of the field, negative where it is 16 bits.
    const std::size_t width = std::stoul(size);
    const std::int64_t value = width == 2 ? -0x1234 : 0x01020304;
    for (std::size_t i = 0; i < width; ++i)
      bytes[offset + i] = static_cast<unsigned char>(static_cast<std::uint64_t>(value) >> (8 * i));
    const HistoryRecord record = decode_history_record(bytes);
    bool found = false;
    for (const auto& [start_words, field] : fields) {
      if (!words.starts_with(start_words)) continue;
      EXPECT_EQ(field(record), value) << *line;
      found = true;
    }
    EXPECT_TRUE(found) << "a field the test does not know: " << *line;
    ++numbers;
  }
  EXPECT_EQ(numbers, fields.size()) << "every field the tool reads";
  EXPECT_TRUE(name) << "the name";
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
  // And on standard error: why a screen lists no call, and a preview's line.
  const std::vector<std::string_view> more = {text::kReadFailed,
                                              text::kHintPlain,
                                              text::kCountOf,
                                              text::kCountOfLastOne,
                                              text::kCountOfLast,
                                              text::kCountOfThe,
                                              text::kCountCall,
                                              text::kCountCalls,
                                              text::kCountCallsHeld,
                                              text::kDay,
                                              text::kDays,
                                              text::kHintEmptyFrom,
                                              text::kHintEmptyListed,
                                              text::kHintEmptyNoCalls,
                                              text::kHintEmptyMaximum,
                                              text::kHintEmptyTooOldOne,
                                              text::kHintEmptyTooOld,
                                              text::kHintEmptyIgnoredOne,
                                              text::kHintEmptyIgnored,
                                              text::kHintEmptyAnd,
                                              text::kHintPartialRecord,
                                              text::kHintPartialBytes,
                                              text::kHintPartialRecordEnd};
  // The preview's own, in its man page.
  const std::vector<std::string_view> preview = {
      text::kPreviewSummary,   text::kPreviewSummaryColon, text::kPreviewListed,
      text::kPreviewIgnored,   text::kPreviewTooOld,       text::kPreviewHelpHint,
      text::kDashCWithoutFile, text::kUnknownParameter,    text::kHintNotUtf8,
      text::kHintNotUtf8Locale};
  std::vector<std::string_view> all = texts;
  all.insert(all.end(), more.begin(), more.end());
  const std::pair<std::string, std::vector<std::string_view>> pages[] = {
      {joined(page_), all}, {joined(rendered_man_page("brivalto-vorschau.1")), preview}};
  for (const auto& [page, quoted] : pages) {
    for (std::string_view cp437 : quoted) {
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
}

// A text's words, in lower case: what stays when markup and punctuation go.
std::string words(std::string_view text) {
  std::string result;
  bool in_word = false;
  for (char c : text) {
    bool letter = std::isalnum(static_cast<unsigned char>(c)) != 0;
    if (letter && !in_word && !result.empty()) result += ' ';
    if (letter) result += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    in_word = letter;
  }
  return result;
}

std::vector<std::string> readme_lines() {
  std::istringstream in(testing::read_file(kSource + "/README.md"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The words of a macro line's arguments, quotes taken off.
std::vector<std::string> roff_arguments(std::string_view rest) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, any = false;
  for (char c : rest) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

// A man page's source as running text, without rendering it: requests and
// comments go, a font macro's arguments stay (the alternating ones joined as
// the reader sees them), escapes become their characters, blanks collapse.
std::string man_page_text(const std::string& name = "brivalto.1") {
  std::istringstream in(testing::read_file(kSource + "/docs/" + name));
  std::string text;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(".\\\"")) continue;
    if (line.starts_with(".")) {
      const std::size_t blank = line.find(' ');
      const std::string macro = line.substr(1, blank == std::string::npos ? blank : blank - 1);
      static const std::vector<std::string> single = {"B", "I", "SM", "SB"};
      static const std::vector<std::string> alternating = {"BR", "RB", "IR", "RI", "BI", "IB"};
      if (blank == std::string::npos) continue;
      const std::vector<std::string> arguments = roff_arguments(line.substr(blank + 1));
      std::string shown;
      const bool joined =
          std::find(alternating.begin(), alternating.end(), macro) != alternating.end();
      if (!joined && std::find(single.begin(), single.end(), macro) == single.end()) continue;
      for (const std::string& argument : arguments)
        shown += (joined || shown.empty() ? "" : " ") + argument;
      line = shown;
    }
    text += line + " ";
  }
  static const std::pair<const char*, const char*> escapes[] = {
      {"\\-", "-"},          {"\\(dq", "\""},       {"\\(:a", "\xC3\xA4"}, {"\\(:o", "\xC3\xB6"},
      {"\\(:u", "\xC3\xBC"}, {"\\(:A", "\xC3\x84"}, {"\\(:O", "\xC3\x96"}, {"\\(:U", "\xC3\x9C"},
      {"\\(ss", "\xC3\x9F"}, {"\\(bu", "*"},        {"\\fI", ""},          {"\\fB", ""},
      {"\\fP", ""},          {"\\fR", ""},          {"\\ ", " "},          {"\\e", "\\"}};
  for (const auto& [escape, character] : escapes)
    for (std::size_t at = text.find(escape); at != std::string::npos;
         at = text.find(escape, at + std::string_view(character).size()))
      text.replace(at, std::string_view(escape).size(), character);
  return std::regex_replace(text, std::regex(" +"), " ");
}

// The lines of a section, from its heading to the next one.
std::vector<std::string> section(const std::vector<std::string>& lines, std::string_view heading,
                                 bool (*is_heading)(const std::string&)) {
  auto start = std::find(lines.begin(), lines.end(), heading);
  if (start == lines.end()) return {};
  auto end = std::find_if(start + 1, lines.end(), is_heading);
  return {start + 1, end};
}

bool markdown_heading(const std::string& line) { return line.starts_with("## "); }
bool man_heading(const std::string& line) {
  return !line.empty() && std::isupper(static_cast<unsigned char>(line.front())) != 0;
}

// The README's table of exit statuses: "| 3 | meaning |".
std::map<int, std::string> readme_exit_statuses() {
  std::map<int, std::string> statuses;
  static const std::regex row(R"(^\| ([0-9]) \| (.*) \|$)");
  for (const std::string& line : section(readme_lines(), "## Exit status", markdown_heading)) {
    std::smatch m;
    if (std::regex_match(line, m, row)) statuses[std::stoi(m[1])] = m[2];
  }
  return statuses;
}

// The man page's EXIT STATUS entries: the status as tag, its paragraph
// beside it, continued on lines indented further.
std::map<int, std::string> man_exit_statuses(const std::vector<std::string>& page) {
  std::map<int, std::string> statuses;
  static const std::regex entry(R"(^ +([0-9]) +(\S.*)$)");
  int current = -1;
  for (const std::string& line : section(page, "EXIT STATUS", man_heading)) {
    std::smatch m;
    if (std::regex_match(line, m, entry)) {
      current = std::stoi(m[1]);
      statuses[current] = m[2];
    } else if (current >= 0 && !line.empty()) {
      statuses[current] += " " + line;
    }
  }
  return statuses;
}

TEST_F(ManPage, GivesTheExitStatusesInTheWordsOfTheReadme) {
  const std::map<int, std::string> readme = readme_exit_statuses();
  const std::map<int, std::string> man = man_exit_statuses(page_);
  ASSERT_EQ(readme.size(), 4u) << "the README's table of exit statuses";
  ASSERT_EQ(man.size(), 4u) << joined(page_);
  for (const auto& [status, meaning] : readme) {
    ASSERT_TRUE(man.contains(status)) << status;
    EXPECT_EQ(words(man.at(status)), words(meaning)) << "exit status " << status;
  }
}

// `-c ""` ends as the tool ends it, wherever the README or the man page says so.
TEST_F(ManPage, EmptyConfigurationNameEndsAsBothDocumentsSay) {
  testing::TempDir dir;
  const int status = testing::run_tool({"-c", ""}, {.cwd = dir.path()}).status;
  const std::string empty = "-c \"\"";

  int in_readme = -1;
  for (const auto& [number, meaning] : readme_exit_statuses())
    if (meaning.find(empty) != std::string::npos) in_readme = number;
  EXPECT_EQ(in_readme, status) << "the README's exit status table, -c \"\"";

  int in_table = -1;
  for (const auto& [number, meaning] : man_exit_statuses(page_))
    if (meaning.find(empty) != std::string::npos) in_table = number;
  EXPECT_EQ(in_table, status) << "the man page's EXIT STATUS, -c \"\"";

  // In the running text: each sentence naming -c "" and an exit status.
  std::string text;
  for (const std::string& line : page_) text += line + " ";
  text = std::regex_replace(text, std::regex(" +"), " ");
  static const std::regex claim(R"(-c ""[^.]*?exit\s+status\s+([0-9]))");
  int claims = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), claim), end; it != end; ++it, ++claims)
    EXPECT_EQ(std::stoi((*it)[1]), status) << (*it)[0];
  EXPECT_GE(claims, 1) << "the man page's options say how -c \"\" ends";
}

// The man page's OPTIONS: "brivalto good.cfg is an unknown parameter", and
// standard error gives "the line that reads it, [...]: brivalto -c good.cfg".
TEST(Documentation, FileNamedWithoutDashCGetsTheLineThatReadsIt) {
  const std::string man = man_page_text();
  ASSERT_NE(man.find("brivalto good.cfg is an unknown parameter"), std::string::npos) << man;
  ASSERT_NE(man.find("the line that reads it, quoted where the shell would split the name: "
                     "brivalto -c good.cfg."),
            std::string::npos)
      << man;

  const std::string unknown =
      "Unbekannter Parameter: good.cfg\r\nBRIVALTO -?   zeigt eine Kurzhilfe an\r\n";
  const std::string reason =
      std::string(text::kReason) + std::string(text::kReasonUnknownParameter) + "\r\n";
  const std::string hint =
      "   Hinweis: Es gibt die Datei good.cfg, lesen mit: brivalto -c good.cfg\r\n";
  struct Case {
    std::string what;
    void (*make)(const std::string& path);
    std::vector<std::string> arguments;
    std::string err;
  };
  const Case cases[] = {
      {"a file",
       [](const std::string& path) { testing::write_file(path, "pfad /\r\n"); },
       {"good.cfg"},
       reason + hint},
      {"a file, more arguments after it",
       [](const std::string& path) { testing::write_file(path, ""); },
       {"good.cfg", "-c"},
       reason + hint},
      {"nothing", [](const std::string&) {}, {"good.cfg"}, reason},
      {"a directory",
       [](const std::string& path) { std::filesystem::create_directory(path); },
       {"good.cfg"},
       reason},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    c.make(dir / "good.cfg");
    testing::ProcessResult r = testing::run_tool(c.arguments, {.cwd = dir.path()});
    EXPECT_EQ(r.status, 2) << c.what;
    EXPECT_EQ(r.out, unknown) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
  }
}

// The set-up's lines that make a history to try the screens with, run as
// written with the built generator: the preview lists the call of today.
TEST(Readme, MakesAHistoryToTryTheScreensWith) {
  std::vector<std::string> lines;
  for (const std::string& line : readme_lines())
    if (line.find("/home/bbs/try") != std::string::npos && !line.starts_with("`"))
      lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u) << "mkdir, brivalto-histgen and cp";
  ASSERT_NE(lines[1].find("| brivalto-histgen /home/bbs/try/outbound.his"), std::string::npos);
  testing::TempDir dir;
  std::string script;
  for (std::string line : lines) {
    line = std::regex_replace(line, std::regex("/home/bbs"), dir.path());
    std::string histgen;
    for (const std::string& word : testing::built_program_command(BRIVALTO_HISTGEN_EXE))
      histgen += "'" + word + "' ";
    line = std::regex_replace(line, std::regex("brivalto-histgen "), histgen);
    script += line + "\n";
  }
  testing::write_file(dir / "try.sh", script);
  ASSERT_EQ(testing::run_program({testing::on_path("bash"), "-e", dir / "try.sh"}).status, 0)
      << script;
  testing::write_file(dir / "brivalto.cfg",
                      "pfad " + dir / "try/" + "\r\nzeitraum 30\r\nmaximal 17\r\noutbound " +
                          dir / "o.ans" + "\r\ninbound " + dir / "i.ans" + "\r\nbbs Test\r\n");
  testing::ProcessResult p = testing::run_preview({"-c", dir / "brivalto.cfg"});
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_NE(p.out.find("Hub Nord"), std::string::npos);
  EXPECT_EQ(p.err, "   Vorschau " + dir / "o.ans" +
                       ": 1 von 1 Anruf gelistet, 0 ignoriert, 0 weiter zur\x81"
                       "ck als 30 Tage\r\n   Vorschau " +
                       dir / "i.ans" +
                       ": 1 von 1 Anruf gelistet, 0 ignoriert, 0 weiter zur\x81"
                       "ck als 30 Tage\r\n");
}

// "22 lines for up to 15 calls, and a line more for each further call",
// "With 17 calls a screen is 24 lines", "`maximal 17` keeps every screen on
// one page".
// The README says the first and the last, the man page's SCREENS all three.
TEST(Documentation, ScreenHeightFollowsTheCallsListed) {
  std::string readme;
  for (const std::string& line : readme_lines()) readme += line + " ";
  readme = std::regex_replace(readme, std::regex(" +"), " ");
  ASSERT_NE(readme.find("22 lines for up to 15 calls, and a line more for each further call"),
            std::string::npos);
  ASSERT_NE(readme.find("`maximal 17` keeps every screen on one page"), std::string::npos);
  const std::string man = man_page_text();
  ASSERT_NE(man.find("22 lines for up to 15 calls, and a line more for each further call"),
            std::string::npos)
      << man;
  ASSERT_NE(man.find("With 17 calls a screen is 24 lines"), std::string::npos) << man;
  ASSERT_NE(man.find("maximal 17 keeps every screen on one page"), std::string::npos) << man;

  struct Case {
    int calls, maximum, lines;
  };
  for (const Case& c : {Case{0, 50, 22}, Case{15, 50, 22}, Case{16, 50, 23}, Case{17, 50, 24},
                        Case{18, 50, 25}, Case{30, 17, 24}}) {
    testing::TempDir dir;
    testing::Mailbox box(dir);
    // The first record is never listed.
    testing::write_file(box.outbound_his, encode_calls(testing::sample_calls(c.calls + 1)));
    box.configure("", c.maximum);
    ASSERT_EQ(testing::run_tool({"-c", box.config}, {.cwd = dir.path()}).status, 0);
    const std::string screen = testing::read_file(box.outbound_screen);
    long lines = 0;
    for (std::size_t at = screen.find("\r\n"); at != std::string::npos;
         at = screen.find("\r\n", at + 2))
      ++lines;
    EXPECT_EQ(lines, c.lines) << c.calls << " calls, maximal " << c.maximum;
    EXPECT_TRUE(screen.ends_with("\r\n")) << "the cursor ends on the line after the screen";
  }
}

// "a named pipe as screen whose reading program stops taking bytes fails the
// run with exit status 3 once the pipe's buffer is full and nothing more is
// taken for 5 seconds, [...]; a screen that fits the buffer (64 KiB on
// Linux, about 340 calls) goes into it whole, and the run ends at once with
// exit status 0"
TEST(Documentation, ANamedPipeScreenFailsOnlyOnceItsBufferIsFull) {
  const std::string man = man_page_text();
  ASSERT_NE(man.find("a named pipe as screen whose reading program stops taking bytes fails "
                     "the run with exit status 3 once the pipe's buffer is full and nothing "
                     "more is taken for 5 seconds, and one that takes them slowly once the "
                     "screen has waited for it 5 seconds in all; a screen that fits the "
                     "buffer (64 KiB on Linux, about 340 calls) goes into it whole, and the "
                     "run ends at once with exit status 0"),
            std::string::npos)
      << "the man page's SECURITY: " << man;

  // About 340 calls fit 64 KiB.
  const std::vector<Call> calls = testing::sample_calls(400);
  std::size_t fit = 0;
  std::string screen = screen_header(Direction::kOutgoing, "Test Box", Date{2026, 11, 1});
  for (std::size_t i = 1; i < calls.size(); ++i) {
    const HistoryRecord record = testing::decoded(calls[i]);
    screen_call_row(record, format_address(record).view(), screen);
    if (screen.size() + screen_footer().size() <= 65536) fit = i;
  }
  EXPECT_GE(fit, 320u);
  EXPECT_LE(fit, 360u);

  struct Case {
    int calls;
    int status;
    bool waits;  // for the 5 seconds
  };
  for (const Case& c : {Case{50, 0, false}, Case{1000, 3, true}}) {
    testing::TempDir dir;
    testing::Mailbox box(dir);
    testing::write_file(box.outbound_his, encode_calls(testing::sample_calls(c.calls + 1)));
    const std::string fifo = dir / "out.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    box.configure("outbound " + fifo + "\r\n", 32767);
    // A reader that opens the pipe and never reads, its buffer as the system makes it.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const auto start = std::chrono::steady_clock::now();
    testing::ProcessResult r = testing::RunningTool({"-c", box.config}).wait(60);
    const auto took = std::chrono::steady_clock::now() - start;
    ::close(reader);
    EXPECT_EQ(r.status, c.status) << c.calls << " calls: " << r.err;
    if (c.waits) {
      EXPECT_GE(took, std::chrono::seconds(5)) << c.calls << " calls";
      EXPECT_EQ(r.err,
                std::string(text::kReason) + std::string(text::kReasonReaderStalled) + "\r\n");
    } else {
      EXPECT_LT(took, std::chrono::seconds(4)) << c.calls << " calls go into the buffer";
    }
  }
}

// "and one that takes them slowly once the screen has waited for it 5 seconds
// in all": a reader that takes 4 KiB a second would take the screen of 3,000
// calls, more than half a MiB, in about two minutes, each of its reads
// coming well within 5 seconds of the one before; the run gives up after
// about 5 seconds of waiting, with the stalled reader's reason.
TEST(Documentation, ANamedPipeScreenWaitsFiveSecondsInAllForASlowReader) {
  testing::TempDir dir;
  testing::Mailbox box(dir);
  testing::write_file(box.outbound_his, encode_calls(testing::sample_calls(3001)));
  const std::string fifo = dir / "out.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  box.configure("outbound " + fifo + "\r\n", 32767);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  std::atomic<bool> done = false;
  std::size_t taken = 0;
  std::thread slow([&] {
    char buffer[4096];
    while (!done) {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      const ssize_t got = ::read(reader, buffer, sizeof buffer);
      if (got > 0) taken += static_cast<std::size_t>(got);
    }
  });
  const auto start = std::chrono::steady_clock::now();
  testing::ProcessResult r = testing::RunningTool({"-c", box.config}).wait(60);
  const auto took = std::chrono::steady_clock::now() - start;
  done = true;
  slow.join();
  ::close(reader);
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_EQ(r.err, std::string(text::kReason) + std::string(text::kReasonReaderStalled) + "\r\n");
  EXPECT_GE(took, std::chrono::seconds(5));
  // About 5 s; the bound leaves room for a loaded machine, far below the
  // two minutes the reader would take.
  EXPECT_LT(took, std::chrono::seconds(15));
  // The reader took bytes more than once meanwhile: no single wait reached
  // 5 s.
  EXPECT_GE(taken, 2u * 4096) << taken << " bytes taken";
}

// The README is for the sysop and stays short: the reference is in the man
// pages, and each section of them the README points to is there.
TEST(Readme, StaysShortAndPointsToManPageSectionsThatExist) {
  const std::vector<std::string> lines = readme_lines();
  EXPECT_LE(lines.size(), 450u) << "README.md: move reference text to a man page";
  std::string readme;
  for (const std::string& line : lines) readme += line + " ";
  readme = std::regex_replace(readme, std::regex(" +"), " ");
  static const std::regex pointer(R"(`man (brivalto[-a-z]*)` \(section ([A-Z ]+)\))");
  int pointers = 0;
  for (std::sregex_iterator it(readme.begin(), readme.end(), pointer), end; it != end;
       ++it, ++pointers) {
    const std::string page = testing::read_file(kSource + "/docs/" + (*it)[1].str() + ".1");
    EXPECT_NE(page.find("\n.SH " + (*it)[2].str() + "\n"), std::string::npos) << (*it)[0];
  }
  EXPECT_GE(pointers, 4) << "the README points to the man page's sections";

  // Its Quick start is the two lines CI runs as written (.ci/run).
  const std::vector<std::string> quick = section(lines, "## Quick start", markdown_heading);
  auto open = std::find(quick.begin(), quick.end(), "```sh");
  ASSERT_NE(open, quick.end()) << "the Quick start has no command lines";
  auto close = std::find(open + 1, quick.end(), "```");
  EXPECT_EQ(std::vector<std::string>(open + 1, close),
            (std::vector<std::string>{"cmake --workflow --preset demo",
                                      "cmake --workflow --preset test"}));
}

// The help and version screens' notice of rights names the year and the
// holder as LICENSE does, and the MIT licence.
TEST(Licence, TheNoticeOfRightsMatchesLicense) {
  std::istringstream licence(testing::read_file(kSource + "/LICENSE"));
  std::string title, empty, copyright;
  std::getline(licence, title);
  std::getline(licence, empty);
  std::getline(licence, copyright);
  ASSERT_EQ(title, "MIT License");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(copyright, m, std::regex(R"(Copyright \(c\) ([0-9]{4}) (.+))")))
      << copyright;
  const std::string year = m[1], holder = m[2];
  const std::vector<std::string> lines = console_lines(text::kNoticeOfRights);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with("(C) " + year + " " + holder + ". ")) << lines[0];
  EXPECT_NE(lines[0].find("Freie Software unter der MIT-Lizenz"), std::string::npos) << lines[0];
  for (const std::string& line : lines) EXPECT_LE(line.size(), 79u) << line;
  for (const char* option : {"-h", "-v"}) {
    testing::ProcessResult r = testing::run_tool({option});
    EXPECT_EQ(r.status, 0) << option;
    EXPECT_EQ(r.out.find(text::kNoticeOfRights), std::string(text::kBanner).size()) << option;
  }
  std::string readme;
  for (const std::string& line : readme_lines()) readme += line + " ";
  EXPECT_NE(readme.find("Brivalto is free software under the MIT licence"), std::string::npos);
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
    // Each as its own system reads it: a DOS path's backslash separates
    // there.
    files::RunFiles run(platform::system_file_system());
    files::ReadableFile opened(run);
    ASSERT_TRUE(opened.open(file, files::ReadableFile::Accept::kRegularOnly,
                            files::ReadableFile::Trust::kRootOrOwnAccount))
        << file;
    ASSERT_TRUE(parse_configuration(
        opened, file, settings, console,
        separator == '\\' ? platform::windows_path_syntax() : platform::posix_path_syntax()))
        << file << "\n"
        << console.text;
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
    // Its maximum keeps a screen of a busy mailer on a caller's 25 lines,
    // with the cursor on the last.
    testing::TempDir dir;
    testing::Mailbox box(dir);
    testing::write_file(box.outbound_his, encode_calls(testing::sample_calls(100)));
    box.configure("", settings.maximum, 32767);
    ASSERT_EQ(testing::run_tool({"-c", box.config}, {.cwd = dir.path()}).status, 0) << file;
    const std::string screen = testing::read_file(box.outbound_screen);
    long screen_lines = 0;
    for (std::size_t at = screen.find("\r\n"); at != std::string::npos;
         at = screen.find("\r\n", at + 2))
      ++screen_lines;
    EXPECT_LE(screen_lines, 24) << file << ": maximal " << settings.maximum;
    EXPECT_GE(settings.maximum, 15) << file << ": a screen lists at least its 15 rows";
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
