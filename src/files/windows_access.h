// Whether another account may change the configuration on Windows, judged
// by the owners and access lists of the file and of the folders on its way,
// as Windows grants access by them.
#ifndef BRIVALTO_FILES_WINDOWS_ACCESS_H_
#define BRIVALTO_FILES_WINDOWS_ACCESS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/locate.h"
#include "platform/file_system.h"
#include "platform/security_descriptor.h"

namespace brivalto::files {

// The accounts trusted besides the run's own: SYSTEM, the Administrators
// and TrustedInstaller, which can change anything on the box anyway.
inline constexpr std::string_view kTrustedSids[] = {
    "S-1-5-18",
    "S-1-5-32-544",
    "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464",
};
inline constexpr std::string_view kEveryone = "S-1-1-0";

// What an object is to the configuration, and so which rights on it count:
// the file itself (whatever changes it), a folder on its way (replacing or
// renaming what is in it, or itself; adding new entries changes none), or a
// link on the way (replacing or renaming it).
enum class AccessRole { kFile, kFolder, kLink };

// The rights of `role` that change what the run reads.
std::uint32_t rights_that_count(AccessRole role);

// Who else may change an object, and how.
struct OtherAccess {
  enum class Kind {
    kNone,
    kOwner,       // `sid` owns it, and may so grant itself anything
    kGranted,     // `sid` is allowed `rights`
    kUnreadable,  // the run may not read who owns it and who may change it
  };
  Kind kind = Kind::kNone;
  std::string sid;
  std::uint32_t rights = 0;  // for kGranted: those of rights_that_count()
  bool operator==(const OtherAccess&) const = default;
};

// Who, other than `run_account` and kTrustedSids, may change an object
// owned by `owner` with the access list `list`, in its `role`. The entries
// are read as Windows reads them, in order: an inherit-only entry grants
// nothing on the object itself; a deny before an allow takes the right
// away, from the SID it names or, naming Everyone, from all; generic rights
// stand for the file rights they map to. A missing or NULL list lets
// Everyone do everything. The owner is judged first, then the first SID
// allowed a right that counts, with all it is allowed.
OtherAccess other_access(std::string_view owner, const platform::AccessList& list, AccessRole role,
                         std::string_view run_account);

// The configuration `at`, reached by the looks of `way`, judged on Windows:
// each folder on the way, each link followed, and the file. The failure
// names the first one another account can change, who that is, and what it
// may do.
platform::FileFailure judge_windows_trust(platform::FileSystem& fs, const Location& at,
                                          const std::vector<WayStep>& way);

}  // namespace brivalto::files

#endif  // BRIVALTO_FILES_WINDOWS_ACCESS_H_
