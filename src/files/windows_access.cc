/*
 * Works out which account beyond the trusted ones could alter a file or something on its way, and
 * packs that into a failure. judge_windows_trust() walks the steps in order and hands each object
 * to other_access(), which takes the owner before the entries, and the entries in list order,
 * masked to the rights that count for the role. The first verdict other than kNone ends the walk.
 * Nothing is kept between calls, and the file system is asked just for the run's account, the
 * current folder's name and an account's name.
 */
#include "files/windows_access.h"

#include <algorithm>
#include <utility>

namespace brivalto::files {

using platform::AccessEntry;
using platform::AccessList;
using platform::Failure;
using platform::FileFailure;
using platform::FileKind;
using platform::FileStatus;
namespace rights = platform::rights;

namespace {

// What an entry's rights come to on a file or folder.
std::uint32_t mapped(std::uint32_t granted) {
  // The generic bit stays set beside the file rights it adds; allowed() drops it when it masks
  // with the rights that count.
  if ((granted & rights::kGenericAll) != 0) granted |= rights::kAllOfAFile;
  if ((granted & rights::kGenericWrite) != 0) granted |= rights::kWriteOfAFile;
  return granted;
}

bool trusted(std::string_view sid, std::string_view run_account) {
  // Without the test for empty, an unknown run account would match an owner or entry whose SID is
  // empty too.
  if (!run_account.empty() && sid == run_account) return true;
  return std::find(std::begin(kTrustedSids), std::end(kTrustedSids), sid) != std::end(kTrustedSids);
}

// The rights of `sid` that count, allowed by the entries of `list`: each
// allow gives what no deny before it took away.
std::uint32_t allowed(std::string_view sid, const std::vector<AccessEntry>& list,
                      std::uint32_t counting) {
  std::uint32_t denied = 0;
  std::uint32_t granted = 0;
  for (const AccessEntry& entry : list) {
    if ((entry.flags & platform::kInheritOnly) != 0) continue;
    if (!entry.allow) {
      if (entry.sid == sid || entry.sid == kEveryone) denied |= mapped(entry.rights);
    } else if (entry.sid == sid) {
      // Only denies already passed are taken off, so the list's order decides: deny write data,
      // then allow write data and delete, leaves delete.
      granted |= mapped(entry.rights) & ~denied;
    }
  }
  return granted & counting;
}

// The folder a relative path begins at, as a sysop can find it.
std::string current_folder(platform::FileSystem& fs) {
  std::string name = fs.current_folder_name();
  return name.empty() ? std::string(".") : name;
}

}  // namespace

std::uint32_t rights_that_count(AccessRole role) {
  // Replacing or renaming an entry, or letting oneself do so.
  constexpr std::uint32_t kReplace = rights::kDelete | rights::kWriteDac | rights::kWriteOwner;
  switch (role) {
    case AccessRole::kFile:
      return kReplace | rights::kWriteData | rights::kAppendData |
             rights::kWriteExtendedAttributes | rights::kWriteAttributes;
    case AccessRole::kFolder:
      return kReplace | rights::kDeleteChild;
    case AccessRole::kLink:
      break;
  }
  return kReplace;
}

OtherAccess other_access(std::string_view owner, const AccessList& list, AccessRole role,
                         std::string_view run_account) {
  using State = AccessList::State;
  // This goes before the owner test, so an object with neither owner nor list comes out as kNone,
  // not kUnreadable.
  if (list.state == State::kNone) return {};
  if (list.state == State::kUnreadable || owner.empty())
    return {OtherAccess::Kind::kUnreadable, {}};
  if (!trusted(owner, run_account)) return {OtherAccess::Kind::kOwner, std::string(owner)};
  const std::uint32_t counting = rights_that_count(role);
  if (list.state == State::kNull)
    return {OtherAccess::Kind::kGranted, std::string(kEveryone), counting};
  for (const AccessEntry& entry : list.entries) {
    // Denies are passed over here because they name nobody; allowed() reads the whole list again
    // and counts them against this SID.
    if (!entry.allow || trusted(entry.sid, run_account)) continue;
    if (std::uint32_t may = allowed(entry.sid, list.entries, counting); may != 0)
      return {OtherAccess::Kind::kGranted, entry.sid, may};
  }
  return {};
}

FileFailure judge_windows_trust(platform::FileSystem& fs, const Location& at,
                                const std::vector<WayStep>& way) {
  const std::string own = fs.run_account();
  auto judge = [&](const FileStatus& status, const std::string& path, AccessRole role,
                   bool folder) -> FileFailure {
    const OtherAccess other = other_access(status.owner_sid, status.access, role, own);
    if (other.kind == OtherAccess::Kind::kNone) return {};
    std::string part = path.empty() ? current_folder(fs) : path;
    FileFailure failure{other.kind == OtherAccess::Kind::kGranted ? Failure::kUntrustedOthers
                                                                  : Failure::kUntrustedOwner,
                        std::move(part)};
    failure.part_is_folder = folder;
    failure.by_descriptor = true;
    failure.sid = other.sid;
    failure.rights = other.rights;
    // Without a SID, as in an unreadable verdict, there is nobody to look up, and `who` keeps its
    // default.
    if (!other.sid.empty()) {
      FileStatus named;
      named.owner_sid = other.sid;
      failure.who = fs.owner_name(named);
    }
    return failure;
  };
  for (const WayStep& step : way) {
    if (FileFailure f = judge(step.folder, step.folder_path, AccessRole::kFolder, true); f.failed())
      return f;
    // A folder entered is judged as the next step's folder, the file last.
    if (step.entry.kind == FileKind::kLink)
      if (FileFailure f = judge(step.entry, step.path, AccessRole::kLink, false); f.failed())
        return f;
  }
  return judge(at.status, at.path, AccessRole::kFile, false);
}

}  // namespace brivalto::files
