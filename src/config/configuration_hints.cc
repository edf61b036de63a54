#include "config/configuration_hints.h"

#include <string>

#include "config/parse_number.h"
#include "config/settings.h"
#include "console/failure_text.h"
#include "texts.h"

namespace brivalto::config {

namespace {

void hint(console::Console& console, std::size_t line, std::string_view words,
          std::string_view rest = {}, std::string_view end = {}) {
  console::write_line_hint(console, line, {words, rest, end});
}

bool ends_blank(std::string_view value) {
  return !value.empty() && (value.back() == ' ' || value.back() == '\t');
}

std::string_view cut(std::string_view value, std::size_t limit) { return value.substr(0, limit); }

// Whether the text holds multi-byte UTF-8 sequences and no byte above 0x7F
// outside them. Code page 437 text rarely is: its umlauts (0x81, 0x84, 0x94)
// never lead a sequence, and its box characters seldom follow each other so.
bool looks_like_utf8(std::string_view text) {
  bool multi_byte = false;
  for (std::size_t i = 0; i < text.size();) {
    auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    // Lead bytes of the shortest forms only: C0, C1 and F5 up never lead.
    std::size_t length = b >= 0xC2 && b <= 0xDF   ? 2
                         : b >= 0xE0 && b <= 0xEF ? 3
                         : b >= 0xF0 && b <= 0xF4 ? 4
                                                  : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      auto c = static_cast<unsigned char>(text[i + k]);
      if (c < 0x80 || c > 0xBF) return false;
    }
    auto second = static_cast<unsigned char>(text[i + 1]);
    if ((b == 0xE0 && second < 0xA0) || (b == 0xF0 && second < 0x90) ||
        (b == 0xF4 && second > 0x8F) || (b == 0xED && second > 0x9F))
      return false;  // an overlong form, a surrogate or beyond U+10FFFF
    multi_byte = true;
    i += length;
  }
  return multi_byte;
}

// `syntax` and where the hint goes, for the path hints.
struct PathHint {
  console::Console& console;
  const platform::PathSyntax& syntax;
  std::size_t line;
};

void hint_path(const PathHint& at, std::string_view value, std::size_t limit,
               bool mailer_directory) {
  console::Console& console = at.console;
  const std::size_t line = at.line;
  std::string_view stored = cut(value, limit);
  if (!mailer_directory) {
    // Where the system drops them, the screen gets the name without them.
    std::string created = at.syntax.name_as_created(stored);
    if (created != stored) {
      hint(console, line, text::kHintNameShortened, created, text::kQuoteEnd);
      return;
    }
  }
  if (ends_blank(stored)) {
    hint(console, line, text::kHintTrailingBlanks, stored, text::kQuoteEnd);
    return;  // the missing separator would only say the same again
  }
  if (!mailer_directory || stored.empty() || at.syntax.ends_in_separator(stored)) return;
  // A DOS path's backslash is a character of the name here.
  if (stored.back() == at.syntax.foreign_separator)
    hint(console, line, text::kHintForeignSeparator, stored, text::kOutboundHistory);
  else
    hint(console, line, text::kHintNoSeparator, stored, text::kOutboundHistory);
}

}  // namespace

void hint_mailer_directory(console::Console& console, const platform::PathSyntax& syntax,
                           std::size_t line, std::string_view value, std::size_t limit) {
  hint_path({console, syntax, line}, value, limit, true);
}

void hint_screen_file(console::Console& console, const platform::PathSyntax& syntax,
                      std::size_t line, std::string_view value, std::size_t limit) {
  hint_path({console, syntax, line}, value, limit, false);
}

void hint_bbs_name(console::Console& console, const platform::PathSyntax&, std::size_t line,
                   std::string_view value, std::size_t limit) {
  if (value.size() > limit) {
    std::string middle = std::to_string(value.size());
    middle += text::kHintBbsCutMiddle;
    middle += cut(value, limit);
    hint(console, line, text::kHintBbsCut, middle, text::kQuoteEnd);
  }
  // Judged on the whole value: a cut may split a sequence it was meant as.
  if (looks_like_utf8(value))
    hint(console, line, text::kHintUtf8, cut(value, limit), text::kQuoteEnd);
}

void hint_number(console::Console& console, const platform::PathSyntax&, std::size_t line,
                 std::string_view value, std::size_t) {
  NumberReading reading = read_number(value);
  if (!reading.has_digits)
    hint(console, line, text::kHintNoDigits, value, text::kHintNoDigitsEnd);
  else if (reading.clamped)
    hint(console, line, text::kHintOutOfRange, std::to_string(reading.value));
}

void hint_ignore_entry(console::Console& console, const platform::PathSyntax&, std::size_t line,
                       std::string_view value, std::size_t limit) {
  if (value.size() > limit)
    hint(console, line, text::kHintIgnoreCut, cut(value, limit), text::kQuoteEnd);
  else if (ends_blank(value))
    hint(console, line, text::kHintIgnoreTrailingBlanks, value, text::kQuoteEnd);
}

void hint_unknown_keyword(console::Console& console, std::size_t line, std::string_view word,
                          std::string_view known_before_tab) {
  if (!word.empty() && word.front() == '\t')
    hint(console, line, text::kHintLeadingTab);
  else if (!known_before_tab.empty())
    hint(console, line, text::kHintTabAfterKeyword, known_before_tab,
         text::kHintTabAfterKeywordEnd);
}

void hint_byte_order_mark(console::Console& console, std::size_t line, std::size_t column,
                          std::string_view word) {
  if (line == 1 && column == 1 && word.starts_with("\xEF\xBB\xBF"))
    hint(console, line, text::kHintByteOrderMark);
}

void hint_long_line(console::Console& console, std::size_t line) {
  hint(console, line, text::kHintLongLine);
}

}  // namespace brivalto::config
