/*
 * Turns the raw bytes of an access ACL into entries and tells for one entry whether it grants
 * write. Decoding checks the size and version before any entry, and leaves the list empty when it
 * fails. The write check needs the whole decoded list beside the entry, because the mask that may
 * limit it is itself an entry there.
 */
#include "platform/posix_acl.h"

namespace brivalto::platform {

namespace {

constexpr std::uint32_t kVersion = 2;
constexpr std::size_t kHeaderSize = 4;
constexpr std::size_t kEntrySize = 8;
constexpr std::uint16_t kWrite = 2;

std::uint32_t little_endian(std::string_view bytes, std::size_t at, std::size_t count) {
  std::uint32_t value = 0;
  // Goes from the highest byte down: EA 03 gives 0x03, then 0x03EA, which is 1002. Without the
  // cast, a byte above 0x7F could be sign-extended.
  for (std::size_t k = count; k-- > 0;)
    value = (value << 8) | static_cast<unsigned char>(bytes[at + k]);
  return value;
}

bool known_tag(std::uint32_t tag) {
  switch (tag) {
    case 0x01:
    case 0x02:
    case 0x04:
    case 0x08:
    case 0x10:
    case 0x20:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool decode_posix_acl(std::string_view bytes, std::vector<AclEntry>& entries) {
  entries.clear();
  // The minimum is tested first, since the subtraction would wrap around for fewer than 4 bytes.
  if (bytes.size() < kHeaderSize || (bytes.size() - kHeaderSize) % kEntrySize != 0) return false;
  if (little_endian(bytes, 0, 4) != kVersion) return false;
  for (std::size_t at = kHeaderSize; at < bytes.size(); at += kEntrySize) {
    const std::uint32_t tag = little_endian(bytes, at, 2);
    if (!known_tag(tag)) {
      // Drops the entries decoded before the unknown tag.
      entries.clear();
      return false;
    }
    AclEntry entry;
    entry.tag = static_cast<AclEntry::Tag>(tag);
    entry.permissions = static_cast<std::uint16_t>(little_endian(bytes, at + 2, 2));
    entry.id = little_endian(bytes, at + 4, 4);
    entries.push_back(entry);
  }
  return true;
}

bool acl_entry_may_write(const AclEntry& entry, const std::vector<AclEntry>& entries) {
  if ((entry.permissions & kWrite) == 0) return false;
  // The mask bounds the named entries and the owning group's, not the
  // owner's or the others'.
  if (entry.tag == AclEntry::Tag::kOwner || entry.tag == AclEntry::Tag::kOthers ||
      entry.tag == AclEntry::Tag::kMask)
    return true;
  for (const AclEntry& mask : entries)
    if (mask.tag == AclEntry::Tag::kMask) return (mask.permissions & kWrite) != 0;
  return true;
}

}  // namespace brivalto::platform
