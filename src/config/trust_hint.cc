#include "config/trust_hint.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "console/shell_word.h"
#include "texts.h"

namespace brivalto::config {

namespace {

// An account as a command takes it: "bbs" of "bbs (1001)".
std::string account_word(const std::string& words) {
  const std::size_t number = words.find(" (");
  return number == std::string::npos ? words : words.substr(0, number);
}

// The Windows mend: a folder of another account's stays theirs and the
// file moves; another account's file becomes the run's; an access list
// becomes the one the README gives C:\BBS, inherited entries and the entry
// at fault removed.
std::string windows_mend(const platform::FileFailure& failure, const std::string& file_name,
                         platform::FileSystem& fs) {
  using platform::Failure;
  const std::string part = console::shell_word(fs, failure.part);
  const std::string own = fs.run_account_id();
  std::string line;
  if (failure.why == Failure::kUntrustedOwner && !failure.sid.empty() && failure.part_is_folder) {
    line += text::kHintMoveWindows;
    line += console::shell_word(fs, file_name);
    line += ' ';
    line += text::kHintMoveWindowsPlace;
    line += text::kHintMoveThen;
    line += text::kHintMoveWindowsPlace;
    line += text::kHintMoveOrRunAs;
    line += account_word(failure.who);
    line += text::kHintMoveOrRunAsEnd;
    return line;
  }
  if (failure.why == Failure::kUntrustedOwner && !failure.sid.empty()) {
    line += text::kHintMendAsAdministrator;
    line += text::kHintIcacls;
    line += part;
    line += text::kHintIcaclsSetOwner;
    line += own.empty() ? std::string("S-1-5-32-544") : own;
    return line;
  }
  constexpr std::string_view kOthers = "S-1-5-11";  // Authenticated Users, who may read
  const std::string_view inherit = failure.part_is_folder ? text::kHintIcaclsFolder : "";
  line += text::kHintMendAsOwnerOrAdministrator;
  line += text::kHintIcacls;
  line += part;
  line += text::kHintIcaclsInheritance;
  if (!failure.sid.empty() && failure.sid != kOthers) {
    line += text::kHintIcaclsRemove;
    line += failure.sid;
  }
  line += text::kHintIcaclsGrant;
  std::vector<std::string_view> granted = {"S-1-5-18", "S-1-5-32-544", kOthers};
  // SYSTEM's own run needs no entry of its own.
  if (!own.empty() && std::find(granted.begin(), granted.end(), own) == granted.end())
    granted.insert(granted.begin(), own);
  for (const std::string_view sid : granted) {
    line += " *";
    line += sid;
    line += ':';
    line += inherit;
    line += sid == kOthers ? "RX" : "F";
  }
  return line;
}

}  // namespace

void hint_untrusted(console::Console& console, const platform::FileFailure& failure,
                    const std::string& file_name, platform::FileSystem& fs) {
  using platform::Failure;
  if (failure.why != Failure::kUntrustedOwner && failure.why != Failure::kUntrustedGroup &&
      failure.why != Failure::kUntrustedOthers)
    return;
  if (failure.by_descriptor) {
    console.write_error(std::string(text::kHintPlain) + windows_mend(failure, file_name, fs) +
                        std::string(text::kLineEnd));
    return;
  }
  platform::FileStatus run_as;
  run_as.owner = fs.run_account();
  const bool root = run_as.owner == 0;
  const std::string account = account_word(fs.owner_name(run_as));
  const std::string part = console::shell_word(fs, failure.part);
  std::string line(text::kHintPlain);
  if (failure.why == Failure::kUntrustedOwner && failure.part_is_folder) {
    // A folder of another account's stays theirs: the file moves instead.
    const std::string_view place = root ? text::kHintMoveRootPlace : text::kHintMoveOwnPlace;
    line += text::kHintMove;
    line += console::shell_word(fs, file_name);
    line += ' ';
    line += place;
    line += text::kHintMoveThen;
    line += place;
    line += text::kHintMoveOrRunAs;
    line += account_word(failure.who);
    line += text::kHintMoveOrRunAsEnd;
  } else if (failure.why == Failure::kUntrustedOwner) {
    line += root ? text::kHintMend : text::kHintMendAsRoot;
    line += text::kHintChown;
    line += account;
    line += ' ';
    line += part;
  } else {
    // Both write bits go at once, so one round of mending is enough.
    const bool group = (failure.permissions & 020) != 0 && failure.why == Failure::kUntrustedGroup;
    const bool others = (failure.permissions & 002) != 0;
    line += text::kHintMend;
    line += text::kHintChmod;
    line += group && others ? text::kHintChmodBoth
            : group         ? text::kHintChmodGroup
                            : text::kHintChmodOthers;
    line += part;
  }
  line += text::kLineEnd;
  console.write_error(line);
}

}  // namespace brivalto::config
