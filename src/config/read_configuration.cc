#include "config/read_configuration.h"

#include <string_view>

#include "config/configuration_hints.h"
#include "config/dos_text_reader.h"
#include "config/parse_number.h"
#include "console/failure_text.h"
#include "platform/platform.h"
#include "texts.h"

namespace brivalto {

namespace {

constexpr std::size_t kKeywordLimit = 20;

enum class Keyword { kPath, kPeriod, kOutbound, kInbound, kBbs, kIgnore, kMaximum, kUnknown };

// Only A to Z fold: the file is code page 437, where other letters are
// not what a locale would take them for.
std::string fold(std::string_view word) {
  std::string folded(word);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

Keyword keyword_of(std::string_view word) {
  std::string folded = fold(word);
  if (folded == "pfad") return Keyword::kPath;
  if (folded == "zeitraum") return Keyword::kPeriod;
  if (folded == "outbound") return Keyword::kOutbound;
  if (folded == "inbound") return Keyword::kInbound;
  if (folded == "bbs") return Keyword::kBbs;
  if (folded == "ignore") return Keyword::kIgnore;
  if (folded == "maximal") return Keyword::kMaximum;
  return Keyword::kUnknown;
}

std::string cut(std::string_view value, std::size_t limit) {
  return std::string(value.substr(0, limit));
}

void echo(Console& console, std::string_view label, std::string_view value) {
  console.write(label);
  console.write(value);
  console.write(text::kLineEnd);
}

void echo_number(Console& console, std::string_view label, int value, std::string_view unit) {
  console.write(label);
  console.write(std::to_string(value));
  console.write(unit);
}

void report_unreadable(Console& console, const std::string& file_name, platform::Failure failure) {
  console.write(text::kConfigOpenFailed);
  console.write(text::kConfigOpenFailedIndent);
  console.write(file_name);
  console.write(text::kConfigOpenFailedEnd);
  report_failure(console, failure, file_name);
}

// The keyword a tab joined to its value, or empty.
std::string_view known_before_tab(std::string_view word) {
  std::string_view before = word.substr(0, word.find('\t'));
  if (before.size() == word.size() || keyword_of(before) == Keyword::kUnknown) return {};
  return before;
}

void report_unknown_keyword(Console& console, std::string_view word, std::size_t line,
                            std::size_t column) {
  console.write(text::kUnknownKeyword);
  console.write(word.substr(0, kKeywordLimit));
  console.write(text::kLineEnd);
  std::string reason(text::kReasonUnknownKeyword);
  reason += std::to_string(line);
  if (column > 1) {
    reason += text::kReasonUnknownKeywordColumn;
    reason += std::to_string(column);
  }
  reason += text::kReasonUnknownKeywordEnd;
  write_reason(console, reason);
  hint_unknown_keyword(console, line, word, known_before_tab(word));
}

struct Seen {
  bool path = false, period = false, outbound = false, inbound = false, maximum = false,
       bbs = false;
};

}  // namespace

bool read_configuration(const std::string& file_name, Settings& settings, Console& console) {
  platform::ReadableFile file;
  if (!file.open(file_name, platform::ReadableFile::Accept::kAnyButDirectory)) {
    report_unreadable(console, file_name, file.failure());
    return false;
  }
  DosTextReader reader(file);
  console.write(text::kReadingConfig);

  Seen seen;
  std::string piece;
  // Where the piece stands in the file as an editor shows it: a piece cut
  // off at the limit goes on in the same line.
  std::size_t line_number = 0;
  std::size_t column = 1;
  bool continued = false;
  while (reader.next_piece(piece)) {
    if (continued) {
      column += DosTextReader::kPieceLimit;
      // A rest that is only the line feed loses nothing.
      if (column == DosTextReader::kPieceLimit + 1 && piece != "\n")
        hint_long_line(console, line_number);
    } else {
      ++line_number;
      column = 1;
    }
    continued = piece.size() == DosTextReader::kPieceLimit && piece.back() != '\n';

    char first = piece.front();
    if (first == ';' || first == ' ' || first == '\n') continue;

    std::string_view line(piece);
    if (line.back() == '\n') line.remove_suffix(1);
    // A NUL ends the line's text, as it does for a C string.
    line = line.substr(0, line.find('\0'));

    std::size_t blank = line.find(' ');
    std::string_view word = line.substr(0, blank);
    std::string_view value =
        blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);

    Keyword keyword = word.size() > kKeywordLimit ? Keyword::kUnknown : keyword_of(word);
    switch (keyword) {
      case Keyword::kPath:
        settings.mailer_directory = cut(value, kPathLimit);
        seen.path = true;
        echo(console, text::kEchoPath, settings.mailer_directory);
        hint_path(console, line_number, value, /*mailer_directory=*/true);
        break;
      case Keyword::kPeriod:
        settings.period = parse_number(value);
        seen.period = true;
        echo_number(console, text::kEchoPeriod, settings.period, text::kEchoPeriodUnit);
        hint_number(console, line_number, value);
        break;
      case Keyword::kOutbound:
        settings.outbound_screen = cut(value, kScreenFileLimit);
        seen.outbound = true;
        echo(console, text::kEchoOutbound, settings.outbound_screen);
        hint_path(console, line_number, value, /*mailer_directory=*/false);
        break;
      case Keyword::kInbound:
        settings.inbound_screen = cut(value, kScreenFileLimit);
        seen.inbound = true;
        echo(console, text::kEchoInbound, settings.inbound_screen);
        hint_path(console, line_number, value, /*mailer_directory=*/false);
        break;
      case Keyword::kBbs:
        settings.bbs_name = cut(value, kBbsNameLimit);
        seen.bbs = true;
        echo(console, text::kEchoBbs, settings.bbs_name);
        hint_bbs_name(console, line_number, value);
        break;
      case Keyword::kIgnore:
        settings.ignore_list.push_back(cut(value, kIgnoreEntryLimit));
        hint_ignore_entry(console, line_number, value);
        break;
      case Keyword::kMaximum:
        settings.maximum = parse_number(value);
        seen.maximum = true;
        echo_number(console, text::kEchoMaximum, settings.maximum, text::kEchoMaximumUnit);
        hint_number(console, line_number, value);
        break;
      case Keyword::kUnknown:
        report_unknown_keyword(console, word, line_number, column);
        return false;
    }
  }
  file.close();
  // A file that could not be read to its end must not pass for a short one.
  if (reader.failed()) {
    report_unreadable(console, file_name, file.failure());
    return false;
  }

  console.write(text::kIgnoreCount);
  console.write(std::to_string(settings.ignore_list.size()));
  console.write(text::kIgnoreCountUnit);

  struct Required {
    bool present;
    std::string_view message;
    std::string_view keyword;
  };
  const Required required[] = {
      {seen.path, text::kMissingPath, "pfad"},
      {seen.period, text::kMissingPeriod, "zeitraum"},
      {seen.outbound, text::kMissingOutbound, "outbound"},
      {seen.inbound, text::kMissingInbound, "inbound"},
      {seen.maximum, text::kMissingMaximum, "maximal"},
      {seen.bbs, text::kMissingBbs, "bbs"},
  };
  // Standard output names the first one missing, as it always has; the
  // reason names them all, so that one round of editing is enough.
  std::string missing;
  int missing_count = 0;
  for (const Required& r : required) {
    if (r.present) continue;
    if (missing_count == 0) console.write(r.message);
    if (missing_count > 0) missing += text::kListSeparator;
    missing += r.keyword;
    ++missing_count;
  }
  if (missing_count == 0) return true;
  write_reason(console, std::string(missing_count == 1 ? text::kReasonMissingOne
                                                       : text::kReasonMissingMany) +
                            missing);
  return false;
}

}  // namespace brivalto
