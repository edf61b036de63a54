// The access ACL of a POSIX file as the kernel hands it out (the extended
// attribute system.posix_acl_access), decoded without the system's help so
// that every host can test it.
#ifndef BRIVALTO_PLATFORM_POSIX_ACL_H_
#define BRIVALTO_PLATFORM_POSIX_ACL_H_

#include <cstdint>
#include <string_view>
#include <vector>

namespace brivalto::platform {

// The attribute that holds it.
inline constexpr const char* kPosixAclAttribute = "system.posix_acl_access";

struct AclEntry {
  enum class Tag : std::uint16_t {
    kOwner = 0x01,        // ACL_USER_OBJ: the file's owner
    kUser = 0x02,         // ACL_USER: a named account
    kOwningGroup = 0x04,  // ACL_GROUP_OBJ: the file's group
    kGroup = 0x08,        // ACL_GROUP: a named group
    kMask = 0x10,         // ACL_MASK: the most any group-class entry gets
    kOthers = 0x20,       // ACL_OTHER
  };
  Tag tag = Tag::kOwner;
  std::uint16_t permissions = 0;  // read 4, write 2, execute 1
  std::uint32_t id = 0;           // the account or group of kUser and kGroup
  bool operator==(const AclEntry&) const = default;
};

// The entries of `bytes`: a little-endian version 2 header, then 8 bytes an
// entry. False for anything else (a foreign version, a cut entry, a tag of
// no known kind), which the caller must not read as "no ACL".
bool decode_posix_acl(std::string_view bytes, std::vector<AclEntry>& entries);

// Whether `entry` lets its account or group write, under the ACL's mask
// where it is one of those the mask limits.
bool acl_entry_may_write(const AclEntry& entry, const std::vector<AclEntry>& entries);

}  // namespace brivalto::platform

#endif  // BRIVALTO_PLATFORM_POSIX_ACL_H_
