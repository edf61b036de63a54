// Whether a link may lead the run where it points: one rule for every
// system, over the owners the system reports.
#ifndef BRIVALTO_FILES_LINK_RULE_H_
#define BRIVALTO_FILES_LINK_RULE_H_

#include <functional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace brivalto::files {

// Owners as the system names them (platform::Accounts::owner()), "" where
// it could not tell: the link's, that of what it leads to (or of the folder
// a new file would be made in there), and those that stand for root.
struct LinkOwners {
  std::string link;
  std::string target;
  std::vector<std::string> administrators;
};

// Followed only when the link belongs to root, to the run's account, or to
// the target's owner; never when its owner is not known. `run_account` is
// asked only when root does not decide (platform::is_root_or()).
bool link_may_lead(const LinkOwners& owners, const std::function<std::string()>& run_account);

// The rule on `link` and `target` with the owners `accounts` reports.
bool may_follow(const platform::Accounts& accounts, const platform::FileStatus& link,
                const platform::FileStatus& target);

}  // namespace brivalto::files

#endif  // BRIVALTO_FILES_LINK_RULE_H_
