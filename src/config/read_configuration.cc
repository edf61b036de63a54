#include "config/read_configuration.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "config/configuration_hints.h"
#include "config/dos_text_reader.h"
#include "config/parse_number.h"
#include "console/failure_text.h"
#include "platform/platform.h"
#include "texts.h"

namespace brivalto {

namespace {

constexpr std::size_t kKeywordLimit = 20;
// Entries room is made for at most before the file is read.
constexpr std::int64_t kIgnoreReserveLimit = 1 << 20;

enum class Keyword { kPath, kPeriod, kOutbound, kInbound, kBbs, kIgnore, kMaximum, kUnknown };

// Only A to Z fold: the file is code page 437, where other letters are
// not what a locale would take them for.
char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Every line has a word: it is compared in place, letter by letter, with
// the keywords of its length.
Keyword keyword_of(std::string_view word) {
  static constexpr std::pair<std::string_view, Keyword> kKeywords[] = {
      {"pfad", Keyword::kPath},         {"zeitraum", Keyword::kPeriod},
      {"outbound", Keyword::kOutbound}, {"inbound", Keyword::kInbound},
      {"bbs", Keyword::kBbs},           {"ignore", Keyword::kIgnore},
      {"maximal", Keyword::kMaximum},
  };
  for (const auto& [name, keyword] : kKeywords) {
    if (name.size() != word.size()) continue;
    std::size_t i = 0;
    while (i < word.size() && fold(word[i]) == name[i]) ++i;
    if (i == word.size()) return keyword;
  }
  return Keyword::kUnknown;
}

std::string cut(std::string_view value, std::size_t limit) {
  return std::string(value.substr(0, limit));
}

void echo(Console& console, std::string_view label, std::string_view value) {
  write_joined(console, {label, value, text::kLineEnd});
}

void echo_number(Console& console, std::string_view label, int value, std::string_view unit) {
  write_joined(console, {label, std::to_string(value), unit});
}

void report_unreadable(Console& console, const std::string& file_name, platform::Failure failure) {
  write_joined(console, {text::kConfigOpenFailed, text::kConfigOpenFailedIndent, file_name,
                         text::kConfigOpenFailedEnd});
  // The configuration takes pipes and devices: what it refuses of them is a
  // FIFO that no program writes to.
  if (failure == platform::Failure::kNotRegularFile)
    write_reason(console, text::kReasonFifoWithoutWriter);
  else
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
  write_joined(console, {text::kUnknownKeyword, word.substr(0, kKeywordLimit), text::kLineEnd});
  std::string reason(text::kReasonUnknownKeyword);
  reason += std::to_string(line);
  if (column > 1) {
    reason += text::kReasonUnknownKeywordColumn;
    reason += std::to_string(column);
  }
  reason += text::kReasonUnknownKeywordEnd;
  write_reason(console, reason);
  hint_byte_order_mark(console, line, column, word);
  hint_unknown_keyword(console, line, word, known_before_tab(word));
}

struct Seen {
  bool path = false, period = false, outbound = false, inbound = false, maximum = false,
       bbs = false;
};

}  // namespace

bool read_configuration(const std::string& file_name, Settings& settings, Console& console) {
  platform::ReadableFile file;
  // Opening "" would only say that no such file exists (-c "").
  if (file_name.empty()) {
    report_unreadable(console, file_name, platform::Failure::kNoName);
    return false;
  }
  if (!file.open(file_name, platform::ReadableFile::Accept::kAnyButDirectory)) {
    report_unreadable(console, file_name, file.failure());
    return false;
  }
  DosTextReader reader(file);
  console.write(text::kReadingConfig);
  // Growing the ignore list by doubling would copy it and touch about twice
  // its memory. Each entry takes at least the six bytes of its keyword, so
  // the file's size bounds the count; reserved room never used is never
  // touched either.
  if (std::int64_t size = file.size(); size > 0)
    settings.ignore_list.reserve(
        static_cast<std::size_t>(std::min<std::int64_t>(size / 6 + 1, kIgnoreReserveLimit)));

  Seen seen;
  std::string_view piece;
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
        settings.ignore_list.emplace_back(value.substr(0, kIgnoreEntryLimit));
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

  write_joined(console, {text::kIgnoreCount, std::to_string(settings.ignore_list.size()),
                         text::kIgnoreCountUnit});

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
