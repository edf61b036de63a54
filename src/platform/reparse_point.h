// The reparse data of a Windows symbolic link or junction, as
// FSCTL_GET_REPARSE_POINT returns it: a pure parser, built on every host.
#ifndef BRIVALTO_PLATFORM_REPARSE_POINT_H_
#define BRIVALTO_PLATFORM_REPARSE_POINT_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace brivalto::platform {

// IO_REPARSE_TAG_SYMLINK and IO_REPARSE_TAG_MOUNT_POINT (a junction).
inline constexpr std::uint32_t kSymlinkTag = 0xA000000C;
inline constexpr std::uint32_t kMountPointTag = 0xA0000003;

// Whether a reparse point of this tag is a link the walk follows; other
// reparse points (deduplicated or cloud files) are the files they stand
// for.
constexpr bool is_link_tag(std::uint32_t tag) {
  return tag == kSymlinkTag || tag == kMountPointTag;
}

// Where the reparse data of a symbolic link or junction leads, in UTF-16
// and in the form the walk goes on from: relative as written, or a path
// from a root; "" for a form it cannot walk, or data too short to hold it.
std::u16string reparse_target(const unsigned char* data, std::size_t size);

}  // namespace brivalto::platform

#endif  // BRIVALTO_PLATFORM_REPARSE_POINT_H_
