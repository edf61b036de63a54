// The account files (/etc/passwd, /etc/group, /etc/gshadow) as the run
// reads them: lines of fields, and what they say about a group. Plain text
// in, an answer out, so that every host tests it.
#ifndef BRIVALTO_PLATFORM_ACCOUNT_FILES_H_
#define BRIVALTO_PLATFORM_ACCOUNT_FILES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brivalto::platform {

// Each line of an account file, split at its colons.
using AccountLines = std::vector<std::vector<std::string>>;

AccountLines account_lines(std::string_view text);

// Whether a number field holds `number` as the C library reads it: blanks
// before it, a sign, leading zeros, taken modulo 2^32 as a uid_t or gid_t
// takes it. A field without digits holds no number.
bool holds_number(std::string_view field, std::uint32_t number);

// The line whose field `index` holds `number`, or null.
const std::vector<std::string>* line_with(const AccountLines& lines, std::size_t index,
                                          std::uint32_t number);

// One account file as the run could read it.
struct AccountFile {
  enum class State {
    kRead,       // all of it, in `text`
    kNotOpened,  // missing, or closed to the run
    kBroken,     // opened, but a read failed
  };
  State state = State::kNotOpened;
  std::string text;
};

// Whether `group` is the private group of the account `account`: every
// line of `groups` with its number named after the account, with no member
// but the account itself and no password to join it with; no other
// account's primary group in `accounts`; and where the run could read
// `shadow_groups` (/etc/gshadow), no other member or administrator there
// and no password either. Where the account list or the group list could
// not be read whole, or the shadow list was opened but not read whole, no
// group is private.
bool is_private_group_in(const AccountFile& accounts, const AccountFile& groups,
                         const AccountFile& shadow_groups, std::uint32_t account,
                         std::uint32_t group);

}  // namespace brivalto::platform

#endif  // BRIVALTO_PLATFORM_ACCOUNT_FILES_H_
