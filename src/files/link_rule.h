// Whether a link may lead the run where it points: one rule for every
// system, over the owners the system reports.
#ifndef BRIVALTO_FILES_LINK_RULE_H_
#define BRIVALTO_FILES_LINK_RULE_H_

#include <functional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace brivalto::files {

// Owners as the system spells them, "" where it could not tell: the link's,
// that of what it leads to (or of the folder a new file would be made in
// there), and those that stand for the system's administrator.
struct LinkOwners {
  std::string link;
  std::string target;
  std::vector<std::string> administrators;
};

// Followed only when the link belongs to the administrator, to the account
// the run runs as, or to the target's owner; never when its owner is not
// known. `run_account` is asked only when the administrators do not
// decide, as asking may cost a system call.
bool link_may_lead(const LinkOwners& owners, const std::function<std::string()>& run_account);

// The rule on `link` and `target` with the owners `fs` reports.
bool may_follow(const platform::FileSystem& fs, const platform::FileStatus& link,
                const platform::FileStatus& target);

}  // namespace brivalto::files

#endif  // BRIVALTO_FILES_LINK_RULE_H_
