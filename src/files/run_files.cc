/*
 * Records files no screen may replace by their folder's identity, created name and status, so that
 * another spelling of the path can still be matched.
 */
#include "files/run_files.h"

#include "files/locate.h"

namespace brivalto::files {

void RunFiles::never_write(const std::string& path, platform::Failure why) {
  Location at;
  platform::FileStatus folder;
  // Without a name or a folder status there is nothing to match a screen against.
  if (locate(*this, path, at).failed() || at.name.empty() || at.folder->own_status(folder).failed())
    return;
  NeverWrittenFile kept;
  kept.why = why;
  kept.folder = folder.identity;
  kept.name = system_.name_as_created(at.name);
  kept.status = std::move(at.status);
  never_written_.push_back(std::move(kept));
}

}  // namespace brivalto::files
