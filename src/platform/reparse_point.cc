#include "platform/reparse_point.h"

#include <algorithm>
#include <string_view>

#include "platform/path_syntax.h"

namespace brivalto::platform {

namespace {

// The SYMLINK_FLAG_RELATIVE of the reparse data: the target is relative to
// the link's folder.
constexpr std::uint32_t kSymlinkRelative = 1;

// The data is little-endian, as Windows is on every machine it runs on.
std::uint16_t u16_at(const unsigned char* at) {
  return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}
std::uint32_t u32_at(const unsigned char* at) {
  return std::uint32_t{u16_at(at)} | (std::uint32_t{u16_at(at + 2)} << 16);
}

}  // namespace

std::u16string reparse_target(const unsigned char* data, std::size_t size) {
  using namespace windows_paths;
  if (size < 16) return {};
  const std::uint32_t tag = u32_at(data);
  const std::uint16_t length = u16_at(data + 4);
  if (!is_link_tag(tag)) return {};
  const std::size_t end = std::min<std::size_t>(size, 8 + std::size_t{length});
  // The substitute name's offset and length, then the print name's.
  const std::uint16_t names[4] = {u16_at(data + 8), u16_at(data + 10), u16_at(data + 12),
                                  u16_at(data + 14)};
  std::size_t buffer = 16;
  std::uint32_t flags = 0;
  if (tag == kSymlinkTag) {
    if (end < 20) return {};
    flags = u32_at(data + 16);
    buffer = 20;
  }
  auto name_at = [&](std::uint16_t offset, std::uint16_t bytes) {
    std::u16string name;
    if (buffer + offset + bytes > end) return name;
    name.resize(bytes / 2);
    for (std::size_t i = 0; i < name.size(); ++i)
      name[i] = static_cast<char16_t>(u16_at(data + buffer + offset + 2 * i));
    return name;
  };
  std::u16string target = name_at(names[0], names[1]);
  if (target.empty()) target = name_at(names[2], names[3]);
  if (target.empty() || (tag == kSymlinkTag && (flags & kSymlinkRelative))) return target;
  // An absolute target in the system's own form: "\??\C:\x",
  // "\??\UNC\server\share\x", "\??\Volume{...}\x".
  if (target.compare(0, 4, u"\\??\\") != 0)
    return is_drive(std::u16string_view(target)) ? target : u"";
  target = without_long_prefix(std::u16string_view(target));
  // A junction names a folder; the backslash some tools end it with is no
  // part of the name.
  if (tag == kMountPointTag)
    while (target.size() > root_length_of(std::u16string_view(target)) &&
           is_separator_of(target.back()))
      target.pop_back();
  return target;
}

}  // namespace brivalto::platform
