// Hints about configuration lines that are taken as written but were almost
// certainly meant otherwise. They go to standard error and change nothing
// that is read, echoed or written.
#ifndef BRIVALTO_CONFIG_CONFIGURATION_HINTS_H_
#define BRIVALTO_CONFIG_CONFIGURATION_HINTS_H_

#include <cstddef>
#include <string_view>

#include "console/console.h"
#include "platform/path_syntax.h"

namespace brivalto::config {

// A keyword row's hint: `line` is the line as an editor counts it, `value`
// the value as written, before it is cut to the row's `limit`; paths are
// judged as `syntax` spells them, the run's system's.
using ConfigurationHint = void (*)(console::Console& console, const platform::PathSyntax& syntax,
                                   std::size_t line, std::string_view value, std::size_t limit);

// pfad: blanks at the end belong to the name; a mailer directory without a
// closing separator runs into the history file names.
void hint_mailer_directory(console::Console& console, const platform::PathSyntax& syntax,
                           std::size_t line, std::string_view value, std::size_t limit);
// outbound, inbound: blanks at the end belong to the name, or the system
// drops them.
void hint_screen_file(console::Console& console, const platform::PathSyntax& syntax,
                      std::size_t line, std::string_view value, std::size_t limit);
// bbs: cut to its limit, or written in UTF-8 where callers see code page 437.
void hint_bbs_name(console::Console& console, const platform::PathSyntax& syntax, std::size_t line,
                   std::string_view value, std::size_t limit);
// zeitraum, maximal: no digits (read as 0), or outside the 16-bit range.
void hint_number(console::Console& console, const platform::PathSyntax& syntax, std::size_t line,
                 std::string_view value, std::size_t limit);
// ignore: an entry that cannot hide the address it was meant for.
void hint_ignore_entry(console::Console& console, const platform::PathSyntax& syntax,
                       std::size_t line, std::string_view value, std::size_t limit);

// An unknown keyword that is a known one joined to its value by a tab, or a
// keyword line indented with a tab.
void hint_unknown_keyword(console::Console& console, std::size_t line, std::string_view word,
                          std::string_view known_before_tab);
// The first line of a file saved with a UTF-8 byte-order mark.
void hint_byte_order_mark(console::Console& console, std::size_t line, std::size_t column,
                          std::string_view word);
// A line longer than a piece, whose rest is read as a line of its own.
void hint_long_line(console::Console& console, std::size_t line);

}  // namespace brivalto::config

#endif  // BRIVALTO_CONFIG_CONFIGURATION_HINTS_H_
