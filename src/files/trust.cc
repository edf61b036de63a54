#include "files/trust.h"

#include <string>
#include <utility>

#include "files/windows_access.h"

namespace brivalto::files {

using platform::Failure;
using platform::FileFailure;
using platform::FileKind;
using platform::FileStatus;

namespace {

constexpr std::uint32_t kGroupWrite = 020;
constexpr std::uint32_t kOthersWrite = 002;
constexpr std::uint32_t kSticky = 01000;

class Judge {
 public:
  explicit Judge(platform::FileSystem& fs) : fs_(fs), account_(fs.run_account()) {}

  bool trusted_owner(std::uint32_t owner) const { return owner == 0 || owner == account_; }

  // What another account may change of `status`, spelled `path`; a sticky
  // folder's write permission is judged by its entry instead.
  FileFailure judge(const FileStatus& status, const std::string& path, bool folder,
                    bool sticky_allowed) {
    if (!trusted_owner(status.owner))
      return untrusted(Failure::kUntrustedOwner, status, path, folder, fs_.owner_name(status));
    if (sticky_allowed && (status.permissions & kSticky) != 0) return {};
    if ((status.permissions & kGroupWrite) != 0 && !fs_.is_private_group(status.group))
      return untrusted(Failure::kUntrustedGroup, status, path, folder,
                       fs_.group_name(status.group));
    if ((status.permissions & kOthersWrite) != 0)
      return untrusted(Failure::kUntrustedOthers, status, path, folder, {});
    return {};
  }

 private:
  FileFailure untrusted(Failure why, const FileStatus& status, const std::string& path, bool folder,
                        std::string who) {
    FileFailure failure{why, path.empty() ? current() : path};
    failure.who = std::move(who);
    failure.part_is_folder = folder;
    failure.permissions = status.permissions;
    return failure;
  }
  std::string current() {
    std::string name = fs_.current_folder_name();
    return name.empty() ? std::string(".") : name;
  }

  platform::FileSystem& fs_;
  std::uint32_t account_;
};

}  // namespace

FileFailure judge_trust(platform::FileSystem& fs, const Location& at,
                        const std::vector<WayStep>& way) {
  if (!fs.has_numbered_owners()) return judge_windows_trust(fs, at, way);
  Judge judge(fs);
  for (const WayStep& step : way) {
    if (FileFailure f = judge.judge(step.folder, step.folder_path, true, true); f.failed())
      return f;
    // Only the owner of an entry in a sticky folder may replace it.
    if ((step.folder.permissions & kSticky) != 0 && !judge.trusted_owner(step.entry.owner))
      return judge.judge(step.entry, step.path, step.entry.kind == FileKind::kDirectory, false);
  }
  return judge.judge(at.status, at.path, false, false);
}

}  // namespace brivalto::files
