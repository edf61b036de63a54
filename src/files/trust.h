// Whether a file may be obeyed as the run's configuration: only when no
// account but root and the run's own can change it, as a careful daemon
// judges what it reads before it acts on it as root.
#ifndef BRIVALTO_FILES_TRUST_H_
#define BRIVALTO_FILES_TRUST_H_

#include <vector>

#include "files/locate.h"
#include "platform/file_system.h"

namespace brivalto::files {

// The file `at`, reached by the looks of `way`, belongs to root or the
// run's account, and neither it nor any folder on its way (links followed)
// can be written by another account. A group counts as another account
// unless it is the run's account's private group. A sticky folder lets only
// an entry's owner replace it, so it passes where the entry on the way
// belongs to root or the run's account. The failure names what another
// account can change and who that is. Where owners are no numbers
// (Windows), judge_windows_trust() judges instead.
platform::FileFailure judge_trust(platform::FileSystem& fs, const Location& at,
                                  const std::vector<WayStep>& way);

}  // namespace brivalto::files

#endif  // BRIVALTO_FILES_TRUST_H_
