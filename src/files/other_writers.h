// The one question every rule about another account asks: who besides the
// owner may change a file, as the kernel decides it (the mode's group and
// others bits, and the access ACL, whose mask the group bits then are).
#ifndef BRIVALTO_FILES_OTHER_WRITERS_H_
#define BRIVALTO_FILES_OTHER_WRITERS_H_

#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace brivalto::files {

// Whether the owner `owner` is root or the run's account.
bool trusted_account(const platform::FileSystem& fs, std::uint32_t owner);

// Everyone but the owner, root, the run's account and its private group
// who may write the file `status` describes, found as `name` in `folder`
// ("" for the folder itself): its group, each named account or group of its
// ACL, anyone; in that order. An ACL that cannot be read is named as such.
// Where owners are no numbers (Windows), no one.
std::vector<platform::Writer> other_writers(platform::FileSystem& fs, platform::Folder& folder,
                                            std::string_view name,
                                            const platform::FileStatus& status);

}  // namespace brivalto::files

#endif  // BRIVALTO_FILES_OTHER_WRITERS_H_
