#include "config/trust_hint.h"

#include "console/shell_word.h"
#include "texts.h"

namespace brivalto::config {

namespace {

// An account as a command takes it: "bbs" of "bbs (1001)".
std::string account_word(const std::string& words) {
  const std::size_t number = words.find(" (");
  return number == std::string::npos ? words : words.substr(0, number);
}

}  // namespace

void hint_untrusted(console::Console& console, const platform::FileFailure& failure,
                    const std::string& file_name, platform::FileSystem& fs,
                    std::string_view program) {
  using platform::Failure;
  if (failure.why != Failure::kUntrustedOwner && failure.why != Failure::kUntrustedGroup &&
      failure.why != Failure::kUntrustedOthers)
    return;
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
    line += program;
    line += text::kHintDashC;
    line += place;
    line += text::kHintMoveOrRunAs;
    line += program;
    line += text::kHintMoveAs;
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
