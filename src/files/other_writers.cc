/*
 * Lists who besides the owner can write a file, going from the mode to the access ACL and back.
 * other_writers() fetches and decodes the ACL when the group write bit is set, and acl_writers()
 * turns its writing entries into the list. When that returns false, the mode's group bit decides
 * instead.
 */
#include "files/other_writers.h"

#include <string>

#include "platform/posix_acl.h"

namespace brivalto::files {

using platform::AclEntry;
using platform::FileKind;
using platform::Writer;

namespace {

std::string account_name(const platform::FileSystem& fs, std::uint32_t account) {
  // owner_name() takes a status, so the number travels in an otherwise default one.
  platform::FileStatus owned;
  owned.owner = account;
  return fs.owner_name(owned);
}

// The ACL's writers, or false where it says nothing beyond the mode.
bool acl_writers(platform::FileSystem& fs, const std::vector<AclEntry>& entries,
                 std::uint32_t group, std::vector<Writer>& writers) {
  bool extended = false;
  for (const AclEntry& entry : entries) {
    if (entry.tag == AclEntry::Tag::kMask) extended = true;
    // The mask alone grants nothing: under mask 6, an owning group entry of 4 is skipped although
    // mode 0664 shows group write.
    if (!acl_entry_may_write(entry, entries)) continue;
    switch (entry.tag) {
      case AclEntry::Tag::kUser:
        if (!trusted_account(fs, entry.id))
          writers.push_back({Writer::Kind::kAclUser, entry.id, account_name(fs, entry.id)});
        break;
      case AclEntry::Tag::kOwningGroup:
        if (!fs.is_private_group(group))
          writers.push_back({Writer::Kind::kGroup, group, fs.group_name(group)});
        break;
      case AclEntry::Tag::kGroup:
        if (!fs.is_private_group(entry.id))
          writers.push_back({Writer::Kind::kAclGroup, entry.id, fs.group_name(entry.id)});
        break;
      // Others are left to the mode, which other_writers() reads itself; adding them here would
      // list them twice.
      default:
        break;
    }
  }
  return extended;
}

}  // namespace

bool trusted_account(const platform::FileSystem& fs, std::uint32_t owner) {
  return owner == 0 || owner == fs.run_account();
}

std::vector<Writer> other_writers(platform::FileSystem& fs, platform::Folder& folder,
                                  std::string_view name, const platform::FileStatus& status) {
  std::vector<Writer> writers;
  if (!fs.has_numbered_owners()) return writers;
  // Without the group's write bit no entry the mask bounds may write, and
  // the mode tells the rest: the ACL is read only where it may say more.
  if (status.group_may_write()) {
    std::string bytes;
    std::vector<AclEntry> entries;
    // A link counts as unreadable without its ACL being asked for.
    if (status.kind == FileKind::kLink || folder.access_acl(name, status.kind, bytes).failed() ||
        (!bytes.empty() && !decode_posix_acl(bytes, entries))) {
      writers.push_back({Writer::Kind::kAclUnreadable, status.group, fs.group_name(status.group)});
    } else if (bytes.empty() || !acl_writers(fs, entries, status.group, writers)) {
      // Without a mask, acl_writers() may already have added the owning group, which would then
      // appear twice.
      writers.clear();
      if (!fs.is_private_group(status.group))
        writers.push_back({Writer::Kind::kGroup, status.group, fs.group_name(status.group)});
    }
  }
  if (status.others_may_write()) writers.push_back({Writer::Kind::kOthers, 0, {}});
  return writers;
}

}  // namespace brivalto::files
