#include "files/link_rule.h"

#include <algorithm>

namespace brivalto::files {

bool link_may_lead(const LinkOwners& owners, const std::function<std::string()>& run_account) {
  if (owners.link.empty()) return false;
  if (std::find(owners.administrators.begin(), owners.administrators.end(), owners.link) !=
      owners.administrators.end())
    return true;
  return owners.link == run_account() || owners.link == owners.target;
}

bool may_follow(const platform::FileSystem& fs, const platform::FileStatus& link,
                const platform::FileStatus& target) {
  LinkOwners owners;
  owners.link = fs.owner_id(link);
  owners.target = fs.owner_id(target);
  owners.administrators = fs.administrator_ids();
  return link_may_lead(owners, [&fs] { return fs.run_account_id(); });
}

}  // namespace brivalto::files
