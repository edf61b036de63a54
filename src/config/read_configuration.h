// The configuration file reader.
#ifndef BRIVALTO_CONFIG_READ_CONFIGURATION_H_
#define BRIVALTO_CONFIG_READ_CONFIGURATION_H_

#include <string>
#include <string_view>

#include "config/settings.h"
#include "console/console.h"
#include "files/readable_file.h"
#include "files/run_files.h"
#include "texts.h"

namespace brivalto::config {

// Reads the keyword lines of `file_name` into `settings`, echoing each
// setting on the console, and checks that every required keyword appeared.
// On failure the reason has been printed; `settings` keeps what was read.
// A hint's command line starts `program`: a preview's leads to a preview.
bool read_configuration(const std::string& file_name, Settings& settings, console::Console& console,
                        files::RunFiles& files, std::string_view program = text::kRunProgram);

// The same for a file already open; `file_name` is for the messages, and
// the hints judge paths as `syntax` spells them.
bool parse_configuration(files::ReadableFile& file, const std::string& file_name,
                         Settings& settings, console::Console& console,
                         const platform::PathSyntax& syntax);

}  // namespace brivalto::config

#endif  // BRIVALTO_CONFIG_READ_CONFIGURATION_H_
