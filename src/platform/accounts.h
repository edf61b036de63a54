// Who owns a file and who the run is, named one way for every rule that
// asks about another account: the link rule, the trust check and the
// leftover clean-up.
//
// Our words: "root" stands for the system's administrator (uid 0; on
// Windows SYSTEM and the Administrators group); "the run's account" is the
// account the run runs as (the effective user; on Windows the user of the
// process's token).
#ifndef BRIVALTO_PLATFORM_ACCOUNTS_H_
#define BRIVALTO_PLATFORM_ACCOUNTS_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace brivalto::platform {

struct FileStatus;

// Whether `owner` is one of `roots` or, asked only where they do not
// decide, as asking may cost a system call, `run_account()`; never an
// owner not known ("").
bool is_root_or(std::string_view owner, const std::vector<std::string>& roots,
                const std::function<std::string()>& run_account);

class Accounts {
 public:
  virtual ~Accounts() = default;

  // Who owns the file `status` describes, as every rule compares owners:
  // the account's number on POSIX ("1000"), its security identifier on
  // Windows ("S-1-5-21-..."); "" where the system cannot tell.
  virtual std::string owner(const FileStatus& status) const = 0;
  // The run's account, named as owner() names one.
  virtual std::string run_account() const = 0;
  // The owners that stand for root.
  virtual std::vector<std::string> root_accounts() const = 0;
  bool is_root_or_run_account(std::string_view owner) const;
  bool runs_as_root() const;

  // In words for a sysop: who owns the file, and the run's account.
  virtual std::string owner_name(const FileStatus& status) const = 0;
  virtual std::string run_account_name() const = 0;

  // Whether owners and groups are numbers with POSIX modes, as the trust
  // check (files/trust.h) judges them; where not, it has nothing to judge.
  virtual bool has_numbered_owners() const = 0;
  // The name of a group, in words for a sysop.
  virtual std::string group_name(std::uint32_t group) const = 0;
  // Whether `group` is the run's account's own private group: named after
  // it, with no other member and no other account's primary group.
  virtual bool is_private_group(std::uint32_t group) const = 0;
};

}  // namespace brivalto::platform

#endif  // BRIVALTO_PLATFORM_ACCOUNTS_H_
