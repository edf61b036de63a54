#include "config/trust_hint.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "console/failure_text.h"
#include "texts.h"

namespace brivalto::config {

namespace {

using platform::Writer;

// The commands that take every write of `writers` off `part`: the ACL's
// entries first, as removing them sets the mask anew, then the mode's bits.
std::string mends(const std::vector<Writer>& writers, const std::string& part) {
  std::string entries;
  bool unreadable = false, group = false, others = false;
  for (const Writer& writer : writers) {
    switch (writer.kind) {
      case Writer::Kind::kAclUser:
      case Writer::Kind::kAclGroup:
        if (!entries.empty()) entries += ',';
        entries += writer.kind == Writer::Kind::kAclUser ? text::kHintSetfaclUser
                                                         : text::kHintSetfaclGroup;
        entries += console::account_word(writer.name);
        break;
      case Writer::Kind::kAclUnreadable:
        unreadable = true;
        break;
      case Writer::Kind::kGroup:
        group = true;
        break;
      case Writer::Kind::kOthers:
        others = true;
        break;
      case Writer::Kind::kOwner:
        break;
    }
  }
  std::string line;
  auto command = [&](std::string_view words) {
    if (!line.empty()) line += text::kHintAndThen;
    line += words;
  };
  if (unreadable) {
    command(text::kHintSetfaclAll);
    line += part;
  } else if (!entries.empty()) {
    command(text::kHintSetfaclRemove);
    line += entries;
    line += ' ';
    line += part;
  }
  if (group || others) {
    command(text::kHintChmod);
    line += group && others ? text::kHintChmodBoth
            : group         ? text::kHintChmodGroup
                            : text::kHintChmodOthers;
    line += part;
  }
  return line;
}

// The Windows mend: a folder of another account's stays theirs and the
// file moves; another account's file becomes the run's; an access list
// becomes the one the README gives C:\BBS, inherited entries and the entry
// at fault removed.
std::string windows_mend(const platform::FileFailure& failure, const std::string& file_name,
                         platform::FileSystem& fs, std::string_view program) {
  using platform::Failure;
  const std::string part = fs.syntax().shell_word(failure.part);
  const std::string own = fs.run_account();
  std::string line;
  if (failure.why == Failure::kUntrustedOwner && !failure.sid.empty() && failure.part_is_folder) {
    line += text::kHintMoveWindows;
    line += fs.syntax().shell_word(file_name);
    line += ' ';
    line += text::kHintMoveWindowsPlace;
    line += text::kHintMoveThen;
    line += program;
    line += text::kHintDashC;
    line += text::kHintMoveWindowsPlace;
    line += text::kHintMoveOrRunAs;
    line += program;
    line += text::kHintMoveAs;
    line += console::account_word(failure.who);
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
                    const std::string& file_name, platform::FileSystem& fs,
                    std::string_view program) {
  using platform::Failure;
  if (failure.why != Failure::kUntrustedOwner && failure.why != Failure::kUntrustedGroup &&
      failure.why != Failure::kUntrustedOthers)
    return;
  if (failure.by_descriptor) {
    console::write_hint(console, {windows_mend(failure, file_name, fs, program)});
    return;
  }
  const bool root = fs.runs_as_root();
  const std::string account = console::account_word(fs.run_account_name());
  const std::string part = fs.syntax().shell_word(failure.part);
  std::vector<Writer> writers = failure.writers;
  if (writers.empty())
    // A failure classified without its list of writers.
    writers.push_back(
        {failure.why == Failure::kUntrustedOthers ? Writer::Kind::kOthers : Writer::Kind::kGroup, 0,
         failure.who});
  std::string line;
  const std::string_view place = root ? text::kHintMoveRootPlace : text::kHintMoveOwnPlace;
  if (failure.part_is_stream &&
      (failure.why == Failure::kUntrustedOwner || !failure.part_is_folder)) {
    // What a stream or a kernel link shows is another account's to give, or
    // is named by a descriptor of this run alone: it is written anew, never
    // copied or mended there.
    line += text::kHintWriteFile;
    line += place;
    line += text::kHintMoveThen;
    line += program;
    line += text::kHintDashC;
    line += place;
  } else if (failure.why == Failure::kUntrustedOwner && failure.part_is_folder) {
    // A folder of another account's stays theirs: the file moves instead.
    line += text::kHintMove;
    line += fs.syntax().shell_word(file_name);
    line += ' ';
    line += place;
    line += text::kHintMoveThen;
    line += program;
    line += text::kHintDashC;
    line += place;
    line += text::kHintMoveOrRunAs;
    line += program;
    line += text::kHintMoveAs;
    line += console::account_word(failure.who);
    line += text::kHintMoveOrRunAsEnd;
  } else if (failure.why == Failure::kUntrustedOwner) {
    line += root ? text::kHintMend : text::kHintMendAsRoot;
    line += text::kHintChown;
    line += account;
    line += ' ';
    line += part;
    if (!failure.writers.empty()) {
      line += text::kHintAndThen;
      line += mends(failure.writers, part);
    }
  } else {
    // Every write goes at once, so one round of mending is enough.
    line += text::kHintMend;
    line += mends(writers, part);
  }
  console::write_hint(console, {line});
}

}  // namespace brivalto::config
