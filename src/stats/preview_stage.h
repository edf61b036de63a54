// Both screens on standard output, outgoing first, and no file written.
#ifndef BRIVALTO_STATS_PREVIEW_STAGE_H_
#define BRIVALTO_STATS_PREVIEW_STAGE_H_

#include "config/settings.h"
#include "console/console.h"
#include "date.h"
#include "files/run_files.h"

namespace brivalto::stats {

// Reads each history file as a run does and writes the screen a run would
// write to `console`'s standard output, whole once its calls are read, then
// a line on standard error with what it lists. Nothing is created, written
// or removed; the screens' files are not looked at. A history that cannot be
// read stops it at once: false, its message and reason on standard error,
// and no later screen written.
bool run_preview_stage(const config::Settings& settings, const Date& today,
                       console::Console& console, files::RunFiles& files);

}  // namespace brivalto::stats

#endif  // BRIVALTO_STATS_PREVIEW_STAGE_H_
