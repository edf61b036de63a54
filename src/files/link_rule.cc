/*
 * Collects the owners of a link and its target as strings, then decides from those strings alone
 * whether the link is followed.
 */
#include "files/link_rule.h"

namespace brivalto::files {

bool link_may_lead(const LinkOwners& owners, const std::function<std::string()>& run_account) {
  // Two owners that could not be read are both "" and would compare equal, so an empty link owner
  // is ruled out first.
  return platform::is_root_or(owners.link, owners.administrators, run_account) ||
         (!owners.link.empty() && owners.link == owners.target);
}

bool may_follow(const platform::Accounts& accounts, const platform::FileStatus& link,
                const platform::FileStatus& target) {
  LinkOwners owners;
  owners.link = accounts.owner(link);
  owners.target = accounts.owner(target);
  owners.administrators = accounts.root_accounts();
  return link_may_lead(owners, [&accounts] { return accounts.run_account(); });
}

}  // namespace brivalto::files
