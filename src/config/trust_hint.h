// The mend for a configuration that another account can change.
#ifndef BRIVALTO_CONFIG_TRUST_HINT_H_
#define BRIVALTO_CONFIG_TRUST_HINT_H_

#include <string>
#include <string_view>

#include "console/console.h"
#include "platform/file_system.h"

namespace brivalto::config {

// For a configuration `file_name` refused by `failure` (kUntrusted*), the
// command that makes it the run's own; nothing for any other failure. A
// command line it gives starts `program`.
void hint_untrusted(console::Console& console, const platform::FileFailure& failure,
                    const std::string& file_name, platform::FileSystem& fs,
                    std::string_view program);

}  // namespace brivalto::config

#endif  // BRIVALTO_CONFIG_TRUST_HINT_H_
