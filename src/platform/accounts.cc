/*
 * Compares owners as plain strings, first with root's accounts and then with the run's own; both
 * Accounts methods take these names from the system's implementation.
 */
#include "platform/accounts.h"

#include <algorithm>

namespace brivalto::platform {

bool is_root_or(std::string_view owner, const std::vector<std::string>& roots,
                const std::function<std::string()>& run_account) {
  // Refused first, as an unknown run account could be "" as well and would then match.
  if (owner.empty()) return false;
  if (std::find(roots.begin(), roots.end(), owner) != roots.end()) return true;
  return owner == run_account();
}

bool Accounts::is_root_or_run_account(std::string_view owner) const {
  return is_root_or(owner, root_accounts(), [this] { return run_account(); });
}

bool Accounts::runs_as_root() const {
  const std::vector<std::string> roots = root_accounts();
  return std::find(roots.begin(), roots.end(), run_account()) != roots.end();
}

}  // namespace brivalto::platform
