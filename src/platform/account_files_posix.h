// The account files (/etc/passwd, /etc/group) as the run reads them: lines
// of fields, and what they say about a group.
#ifndef BRIVALTO_PLATFORM_ACCOUNT_FILES_POSIX_H_
#define BRIVALTO_PLATFORM_ACCOUNT_FILES_POSIX_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brivalto::platform {

// Each line of an account file, split at its colons.
using AccountLines = std::vector<std::vector<std::string>>;

AccountLines account_lines(std::string_view text);

// The line whose field `index` is `number`, or null.
const std::vector<std::string>* line_with(const AccountLines& lines, std::size_t index,
                                          std::uint32_t number);

// Whether `group` is the private group of the account `account`: named
// after it, with no member but the account itself, and no other account's
// primary group.
bool is_private_group_in(const AccountLines& accounts, const AccountLines& groups,
                         std::uint32_t account, std::uint32_t group);

}  // namespace brivalto::platform

#endif  // BRIVALTO_PLATFORM_ACCOUNT_FILES_POSIX_H_
