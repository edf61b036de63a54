/*
 * Decides whether a located file may be obeyed, by judging the folders its walk looked names up
 * in, then the file itself, and stopping at the first failure. Where owners are numbers, Judge
 * looks at the owner first and then at the other accounts that can write; other systems go to
 * judge_windows_trust(). The failure carries what is needed to explain it: the part, the account
 * and the writers.
 */
#include "files/trust.h"

#include <string>
#include <utility>

#include "files/other_writers.h"
#include "files/windows_access.h"

namespace brivalto::files {

using platform::Failure;
using platform::FileFailure;
using platform::FileKind;
using platform::FileStatus;
using platform::Writer;

namespace {

class Judge {
 public:
  explicit Judge(platform::FileSystem& fs) : fs_(fs) {}

  bool trusted_owner(const FileStatus& status) const {
    return fs_.is_root_or_run_account(fs_.owner(status));
  }

  // What another account may change of `status`, found as `name` in
  // `folder` ("" for the folder itself) and spelled `path`; a sticky
  // folder's write permission is judged by its entry instead.
  FileFailure judge(platform::Folder& folder, std::string_view name, const FileStatus& status,
                    const std::string& path, bool is_folder, bool sticky_allowed) {
    const bool owner_trusted = trusted_owner(status);
    // The sticky bit excuses write permission, not ownership: root's folder with mode 01777 passes
    // here, while the same folder owned by another account fails below.
    if (owner_trusted && sticky_allowed && status.is_sticky()) return {};
    std::vector<Writer> writers = other_writers(fs_, folder, name, status);
    if (owner_trusted && writers.empty()) return {};
    Failure why = Failure::kUntrustedOwner;
    std::string who;
    if (!owner_trusted) {
      who = fs_.owner_name(status);
    } else {
      // kUntrustedOthers needs "others" to be the sole writer. A file with mode 01666 and a group
      // that is not private has two, so it gives kUntrustedGroup.
      why = writers.size() == 1 && writers.front().kind == Writer::Kind::kOthers
                ? Failure::kUntrustedOthers
                : Failure::kUntrustedGroup;
      who = writers.front().name;
    }
    FileFailure failure{why, path.empty() ? current() : path};
    failure.who = std::move(who);
    failure.part_is_folder = is_folder;
    failure.permissions = status.permissions;
    failure.writers = std::move(writers);
    return failure;
  }

 private:
  std::string current() {
    std::string name = fs_.current_folder_name();
    return name.empty() ? std::string(".") : name;
  }

  platform::FileSystem& fs_;
};

}  // namespace

FileFailure judge_trust(platform::FileSystem& fs, const Location& at,
                        const std::vector<WayStep>& way) {
  if (!fs.has_numbered_owners()) return judge_windows_trust(fs, at, way);
  Judge judge(fs);
  FileFailure failure;
  for (const WayStep& step : way) {
    failure = judge.judge(*step.open, "", step.folder, step.folder_path, true, true);
    // Only the owner of an entry in a sticky folder may replace it.
    if (!failure.failed() && step.folder.is_sticky() && !judge.trusted_owner(step.entry))
      failure = judge.judge(*step.open, step.name, step.entry, step.path,
                            step.entry.kind == FileKind::kDirectory, false);
    if (failure.failed()) break;
  }
  // The file comes last, so a folder's failure is reported before its own, and a sticky bit on it
  // excuses nothing.
  if (!failure.failed())
    failure = judge.judge(*at.folder, at.name, at.status, at.path, false, false);
  // Taken from the file even when a folder on the way is at fault.
  if (failure.failed())
    failure.part_is_stream = at.kernel_link || at.status.kind != FileKind::kRegular;
  return failure;
}

}  // namespace brivalto::files
