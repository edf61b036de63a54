#include "config/read_configuration.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "config/dos_text_reader.h"
#include "config/parse_number.h"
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

void report_unreadable(Console& console, const std::string& file_name) {
  write_joined(console, {text::kConfigOpenFailed, text::kConfigOpenFailedIndent, file_name,
                         text::kConfigOpenFailedEnd});
}

struct Seen {
  bool path = false, period = false, outbound = false, inbound = false, maximum = false,
       bbs = false;
};

}  // namespace

bool read_configuration(const std::string& file_name, Settings& settings, Console& console) {
  platform::ReadableFile file;
  if (!file.open(file_name, platform::ReadableFile::Accept::kAnyButDirectory)) {
    report_unreadable(console, file_name);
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
  while (reader.next_piece(piece)) {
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
        break;
      case Keyword::kPeriod:
        settings.period = parse_number(value);
        seen.period = true;
        echo_number(console, text::kEchoPeriod, settings.period, text::kEchoPeriodUnit);
        break;
      case Keyword::kOutbound:
        settings.outbound_screen = cut(value, kScreenFileLimit);
        seen.outbound = true;
        echo(console, text::kEchoOutbound, settings.outbound_screen);
        break;
      case Keyword::kInbound:
        settings.inbound_screen = cut(value, kScreenFileLimit);
        seen.inbound = true;
        echo(console, text::kEchoInbound, settings.inbound_screen);
        break;
      case Keyword::kBbs:
        settings.bbs_name = cut(value, kBbsNameLimit);
        seen.bbs = true;
        echo(console, text::kEchoBbs, settings.bbs_name);
        break;
      case Keyword::kIgnore:
        settings.ignore_list.emplace_back(value.substr(0, kIgnoreEntryLimit));
        break;
      case Keyword::kMaximum:
        settings.maximum = parse_number(value);
        seen.maximum = true;
        echo_number(console, text::kEchoMaximum, settings.maximum, text::kEchoMaximumUnit);
        break;
      case Keyword::kUnknown:
        write_joined(console,
                     {text::kUnknownKeyword, word.substr(0, kKeywordLimit), text::kLineEnd});
        return false;
    }
  }
  file.close();
  // A file that could not be read to its end must not pass for a short one.
  if (reader.failed()) {
    report_unreadable(console, file_name);
    return false;
  }

  write_joined(console, {text::kIgnoreCount, std::to_string(settings.ignore_list.size()),
                         text::kIgnoreCountUnit});

  const std::pair<bool, std::string_view> required[] = {
      {seen.path, text::kMissingPath},         {seen.period, text::kMissingPeriod},
      {seen.outbound, text::kMissingOutbound}, {seen.inbound, text::kMissingInbound},
      {seen.maximum, text::kMissingMaximum},   {seen.bbs, text::kMissingBbs},
  };
  for (const auto& [present, message] : required) {
    if (!present) {
      console.write(message);
      return false;
    }
  }
  return true;
}

}  // namespace brivalto
