#include "config/read_configuration.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "config/configuration_hints.h"
#include "config/dos_text_reader.h"
#include "config/keywords.h"
#include "config/parse_number.h"
#include "config/trust_hint.h"
#include "console/failure_text.h"
#include "files/readable_file.h"
#include "platform/file_system.h"
#include "texts.h"

namespace brivalto::config {

namespace {

// Entries room is made for at most before the file is read.
constexpr std::int64_t kIgnoreReserveLimit = 1 << 20;

std::string cut(std::string_view value, std::size_t limit) {
  return std::string(value.substr(0, limit));
}

void report_unreadable(console::Console& console, const std::string& file_name,
                       const platform::FileFailure& failure) {
  write_joined(console, {text::kConfigOpenFailed, text::kConfigOpenFailedIndent, file_name,
                         text::kConfigOpenFailedEnd});
  // The configuration takes pipes and devices: what it refuses of them is a
  // FIFO that no program writes to.
  if (failure.why == platform::Failure::kNotRegularFile)
    write_reason(console, text::kReasonFifoWithoutWriter);
  else
    report_failure(console, failure);
}

// The keyword a tab joined to its value, or empty.
std::string_view known_before_tab(std::string_view word) {
  std::string_view before = word.substr(0, word.find('\t'));
  if (before.size() == word.size() || find_keyword(before) == nullptr) return {};
  return before;
}

void report_unknown_keyword(console::Console& console, std::string_view word, std::size_t line,
                            std::size_t column) {
  write_joined(console, {text::kUnknownKeyword, word.substr(0, kKeywordLimit), text::kLineEnd});
  std::string reason(text::kReasonUnknownKeyword);
  reason += std::to_string(line);
  if (column > 1) {
    reason += text::kReasonUnknownKeywordColumn;
    reason += std::to_string(column);
  }
  reason += text::kReasonUnknownKeywordEnd;
  reason += keyword_list();
  reason += text::kReasonUnknownKeywordListEnd;
  write_reason(console, reason);
  hint_byte_order_mark(console, line, column, word);
  hint_unknown_keyword(console, line, word, known_before_tab(word));
}

// Stores the value of a known keyword's line, echoes it and gives its hints.
void take(const Keyword& keyword, std::string_view value, std::size_t line_number,
          Settings& settings, console::Console& console, const platform::PathSyntax& syntax) {
  switch (keyword.kind) {
    case ValueKind::kText: {
      std::string& stored = settings.*keyword.text;
      stored = cut(value, keyword.limit);
      write_progress_joined(console, {keyword.echo, stored, text::kLineEnd});
      break;
    }
    case ValueKind::kNumber: {
      std::int16_t& stored = settings.*keyword.number;
      stored = parse_number(value);
      write_progress_joined(console, {keyword.echo, std::to_string(stored), keyword.echo_unit});
      break;
    }
    case ValueKind::kIgnoreEntry:
      settings.ignore_list.push_back(value.substr(0, keyword.limit));
      break;
  }
  keyword.hint(console, syntax, line_number, value, keyword.limit);
}

}  // namespace

bool read_configuration(const std::string& file_name, Settings& settings, console::Console& console,
                        files::RunFiles& files, std::string_view program) {
  files::ReadableFile file(files);
  // Opening "" would only say that no such file exists (-c "").
  if (file_name.empty()) {
    report_unreadable(console, file_name, {platform::Failure::kNoName, {}});
    return false;
  }
  // What the run does is what the configuration says: only root and the
  // run's own account may have written it.
  if (!file.open(file_name, files::ReadableFile::Accept::kAnyButDirectory,
                 files::ReadableFile::Trust::kRootOrOwnAccount)) {
    report_unreadable(console, file_name, file.failure());
    hint_untrusted(console, file.failure(), file_name, files.system(), program);
    return false;
  }
  return parse_configuration(file, file_name, settings, console, files.syntax());
}

bool parse_configuration(files::ReadableFile& file, const std::string& file_name,
                         Settings& settings, console::Console& console,
                         const platform::PathSyntax& syntax) {
  const std::int64_t size = file.size();
  DosTextReader reader(file, size);
  console.write_progress(text::kReadingConfig);
  // Growing the ignore list by doubling would copy it and touch about twice
  // its memory. Each entry takes at least the six bytes of its keyword, so
  // the file's size bounds the count and the bytes; reserved room never used
  // is never touched either.
  if (size > 0) {
    const std::int64_t bytes = std::min<std::int64_t>(size, kIgnoreReserveLimit * 6);
    settings.ignore_list.reserve(static_cast<std::size_t>(bytes / 6 + 1),
                                 static_cast<std::size_t>(bytes));
  }

  bool seen[kKeywordCount] = {};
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

    const Keyword* keyword = find_keyword(word);
    if (keyword == nullptr) {
      report_unknown_keyword(console, word, line_number, column);
      return false;
    }
    seen[static_cast<std::size_t>(keyword - kKeywords)] = true;
    take(*keyword, value, line_number, settings, console, syntax);
  }
  file.close();
  // A file that could not be read to its end must not pass for a short one.
  if (reader.failed()) {
    report_unreadable(console, file_name, file.failure());
    return false;
  }

  write_progress_joined(console, {text::kIgnoreCount, std::to_string(settings.ignore_list.size()),
                                  text::kIgnoreCountUnit});

  // Standard output names the first one missing, as it always has; the
  // reason names them all, so that one round of editing is enough.
  std::string missing;
  int missing_count = 0;
  for (std::size_t k : kRequiredRows) {
    if (seen[k]) continue;
    const Keyword& keyword = kKeywords[k];
    if (missing_count == 0) console.write(keyword.missing);
    if (missing_count > 0) missing += text::kListSeparator;
    missing += keyword.name;
    ++missing_count;
  }
  if (missing_count == 0) return true;
  write_reason(console, std::string(missing_count == 1 ? text::kReasonMissingOne
                                                       : text::kReasonMissingMany) +
                            missing);
  return false;
}

}  // namespace brivalto::config
