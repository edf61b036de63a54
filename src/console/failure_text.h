// The reason for a failure, as the line on standard error that follows the
// failure message on standard output.
#ifndef BRIVALTO_CONSOLE_FAILURE_TEXT_H_
#define BRIVALTO_CONSOLE_FAILURE_TEXT_H_

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "platform/file_system.h"

namespace brivalto::console {

// Words for why a file failed, code page 437, without the line's start and
// end. Where the platform names the part of the path at fault (a missing
// directory, a file where a directory should be, the directory a screen is
// created in), the part follows the words.
std::string failure_text(const platform::FileFailure& failure);

// Who may change a file, as a reason lists them: "die Gruppe fidonet (50)
// und jedes Konto".
std::string writer_words(const std::vector<platform::Writer>& writers);

// An account or group as a command takes it: "bbs" of "bbs (1001)".
std::string account_word(const std::string& words);

// Writes "   Grund: " and the reason as one line on standard error.
void write_reason(Console& console, std::string_view reason);
void report_failure(Console& console, const platform::FileFailure& failure);

}  // namespace brivalto::console

#endif  // BRIVALTO_CONSOLE_FAILURE_TEXT_H_
