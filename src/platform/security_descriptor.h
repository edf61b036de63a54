// A file's access list as Windows keeps it in its security descriptor, in
// plain data that every system can build and judge (files/windows_access.h).
// The values are Windows' own, so that the Win32 side copies them as read.
#ifndef BRIVALTO_PLATFORM_SECURITY_DESCRIPTOR_H_
#define BRIVALTO_PLATFORM_SECURITY_DESCRIPTOR_H_

#include <cstdint>
#include <string>
#include <vector>

namespace brivalto::platform {

// Access rights of a file or folder.
namespace rights {
inline constexpr std::uint32_t kWriteData = 0x0002;   // in a folder: add a file
inline constexpr std::uint32_t kAppendData = 0x0004;  // in a folder: add a subfolder
inline constexpr std::uint32_t kWriteExtendedAttributes = 0x0010;
inline constexpr std::uint32_t kDeleteChild = 0x0040;  // of a folder: delete what is in it
inline constexpr std::uint32_t kWriteAttributes = 0x0100;
inline constexpr std::uint32_t kDelete = 0x0001'0000;
inline constexpr std::uint32_t kWriteDac = 0x0004'0000;
inline constexpr std::uint32_t kWriteOwner = 0x0008'0000;
inline constexpr std::uint32_t kGenericAll = 0x1000'0000;
inline constexpr std::uint32_t kGenericWrite = 0x4000'0000;
// What the generic ones stand for on a file (FILE_ALL_ACCESS,
// FILE_GENERIC_WRITE).
inline constexpr std::uint32_t kAllOfAFile = 0x001F'01FF;
inline constexpr std::uint32_t kWriteOfAFile = 0x0012'0116;
}  // namespace rights

// Of an entry's inheritance flags, the one that counts here: the entry is
// for what is made inside, not for the folder itself.
inline constexpr std::uint8_t kInheritOnly = 0x08;

// One entry of an access list: what it allows or denies to whom.
struct AccessEntry {
  std::string sid;  // "S-1-5-11"; "" where it could not be read
  bool allow = true;
  std::uint32_t rights = 0;
  std::uint8_t flags = 0;
  bool operator==(const AccessEntry&) const = default;
};

// A file's access list (DACL).
struct AccessList {
  enum class State {
    kNone,        // not a file on a disk (POSIX, a device, a pipe): nothing to judge
    kUnreadable,  // the run may not read its security settings
    kNull,        // none, or a NULL one: every account may do everything
    kEntries,     // `entries`, in order
  };
  State state = State::kNone;
  std::vector<AccessEntry> entries;
  bool operator==(const AccessList&) const = default;
};

}  // namespace brivalto::platform

#endif  // BRIVALTO_PLATFORM_SECURITY_DESCRIPTOR_H_
