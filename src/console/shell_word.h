// A name as a sysop types it on the system's command line.
#ifndef BRIVALTO_CONSOLE_SHELL_WORD_H_
#define BRIVALTO_CONSOLE_SHELL_WORD_H_

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace brivalto::console {

// `name` quoted where the shell would split or expand it, in the quotes of
// the system's own command line.
std::string shell_word(const platform::FileSystem& fs, std::string_view name);

}  // namespace brivalto::console

#endif  // BRIVALTO_CONSOLE_SHELL_WORD_H_
