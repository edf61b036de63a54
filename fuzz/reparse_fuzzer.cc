// Arbitrary bytes as the reparse data of a link, as the system would hand
// them over: read within their bounds, and a target only in a form the
// walk goes on from.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/path_syntax.h"
#include "platform/reparse_point.h"

using namespace brivalto;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string target = platform::reparse_target(data, size);
  if (target.empty()) return 0;
  fuzz::check(size >= 16, "no target from a short header");
  const std::uint32_t tag = std::uint32_t{data[0]} | (std::uint32_t{data[1]} << 8) |
                            (std::uint32_t{data[2]} << 16) | (std::uint32_t{data[3]} << 24);
  fuzz::check(platform::is_link_tag(tag), "a target only for a link");
  // "\\?\" or "\\" may come before a name, which the data holds.
  fuzz::check(target.size() <= (size - 16) / 2 + 4, "the target fits in the data");
  const bool relative = tag == platform::kSymlinkTag && size >= 20 && (data[16] & 1) != 0;
  if (!relative) {
    const std::u16string_view view(target);
    const std::size_t root = platform::windows_paths::root_length_of(view);
    fuzz::check(root > 0, "an absolute target has a root");
    fuzz::check(view.substr(0, 4) != u"\\??\\", "no system prefix is left");
    // From the system's "\??\" form, a junction's target ends in a name; a
    // drive path the data spells as it is stays as spelled.
    if (tag == platform::kMountPointTag && platform::windows_paths::is_separator_of(target[0]))
      fuzz::check(target.size() == root || !platform::windows_paths::is_separator_of(target.back()),
                  "a junction's target ends in a name");
  }
  fuzz::check(platform::reparse_target(data, size) == target, "the same data, the same target");
  return 0;
}
