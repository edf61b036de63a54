#include "console/failure_text.h"

#include "texts.h"

namespace brivalto::console {

std::string failure_text(const platform::FileFailure& failure) {
  using platform::Failure;
  auto with_part = [&](std::string_view words) {
    return std::string(words) + (failure.part.empty() ? std::string(".") : failure.part);
  };
  switch (failure.why) {
    case Failure::kNotFound:
      if (failure.part.empty()) return std::string(text::kReasonNotFound);
      return with_part(text::kReasonDirectoryNotFound);
    case Failure::kAccessDenied:
      return std::string(text::kReasonAccessDenied);
    case Failure::kDirectoryAccessDenied:
      return with_part(text::kReasonDirectoryAccessDenied);
    case Failure::kIsDirectory:
      return std::string(text::kReasonIsDirectory);
    case Failure::kNotADirectory:
      if (failure.part.empty()) return std::string(text::kReasonNotADirectory);
      return with_part(text::kReasonNotADirectoryNamed);
    case Failure::kNotRegularFile:
      return std::string(text::kReasonNotRegularFile);
    case Failure::kProtected:
      return std::string(text::kReasonMailerFile);
    case Failure::kFifoWithoutReader:
      return std::string(text::kReasonFifoWithoutReader);
    case Failure::kInUse:
      return std::string(text::kReasonInUse);
    case Failure::kInvalidName:
      return std::string(text::kReasonInvalidName);
    case Failure::kDiskFull:
      return std::string(text::kReasonDiskFull);
    case Failure::kFileTooLarge:
      return std::string(text::kReasonFileTooLarge);
    case Failure::kReadOnlyFileSystem:
      return std::string(text::kReasonReadOnlyFileSystem);
    case Failure::kIoError:
      return std::string(text::kReasonIoError);
    case Failure::kNameTooLong:
      return std::string(text::kReasonNameTooLong);
    case Failure::kLinkLoop:
      return std::string(text::kReasonLinkLoop);
    case Failure::kNoName:
      return std::string(text::kReasonNoName);
    case Failure::kSocket:
      return std::string(text::kReasonSocket);
    case Failure::kReadOnlyStream:
      return std::string(text::kReasonReadOnlyStream);
    case Failure::kConfiguration:
      return std::string(text::kReasonConfigurationFile);
    case Failure::kReaderStalled:
      return std::string(text::kReasonReaderStalled);
    case Failure::kChanged:
      return std::string(text::kReasonChanged);
    case Failure::kTooManyOpenFiles:
      return std::string(text::kReasonTooManyOpenFiles);
    case Failure::kLinkRefused: {
      std::string words(text::kReasonLinkRefused);
      words += failure.part;
      words += text::kReasonLinkRefusedTo;
      words += failure.target;
      words += text::kReasonLinkRefusedOwner;
      words += failure.link_owner;
      words += failure.target_missing ? text::kReasonLinkRefusedFolderOwner
                                      : text::kReasonLinkRefusedTargetOwner;
      words += failure.target_owner;
      words += text::kReasonLinkRefusedEnd;
      return words;
    }
    case Failure::kSecondName: {
      std::string words(text::kReasonSecondName);
      words += failure.part;
      words += text::kReasonSecondNameOwner;
      words += failure.target_owner;
      words += text::kReasonSecondNameFolder;
      words += failure.who;
      words += text::kReasonSecondNameEnd;
      return words;
    }
    case Failure::kUntrustedOwner:
    case Failure::kUntrustedGroup:
    case Failure::kUntrustedOthers: {
      std::string part(failure.part_is_folder ? text::kReasonUntrustedFolder
                                              : text::kReasonUntrustedFile);
      part += failure.part;
      std::string words(text::kReasonUntrusted);
      if (failure.why == Failure::kUntrustedOwner) {
        words += part;
        words += text::kReasonUntrustedOwner;
        words += failure.who;
        return words;
      }
      if (failure.why == Failure::kUntrustedGroup) {
        words += text::kReasonUntrustedGroup;
        words += failure.who;
      } else {
        words += text::kReasonUntrustedOthers;
      }
      words += text::kReasonUntrustedMay;
      words += part;
      words += text::kReasonUntrustedChange;
      return words;
    }
    case Failure::kNone:
    case Failure::kExists:
    case Failure::kOther:
      break;
  }
  if (!failure.system_text.empty()) return std::string(text::kReasonSystem) + failure.system_text;
  return std::string(text::kReasonOther);
}

void write_reason(Console& console, std::string_view reason) {
  std::string line(text::kReason);
  line += reason;
  line += text::kLineEnd;
  console.write_error(line);
}

void report_failure(Console& console, const platform::FileFailure& failure) {
  write_reason(console, failure_text(failure));
}

}  // namespace brivalto::console
