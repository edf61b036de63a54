/*
 * Turns a file failure into German words in code page 437 and writes them, or a hint, as one line
 * on standard error. failure_text picks the words by the failure's class; for refused links,
 * second names and untrusted owners it joins fixed pieces with the fields of the failure and has
 * writer_words list who may change the file. Untrusted failures with by_descriptor set are worded
 * by untrusted_on_windows instead. report_failure hands the result to write_reason, while both
 * hint functions meet in write_hint_line. No state is kept between calls.
 */
#include "console/failure_text.h"

#include <cstdint>
#include <utility>

#include "texts.h"

namespace brivalto::console {

namespace {

// What an account may do to `part`, as Windows' owners and access lists say.
std::string untrusted_on_windows(const platform::FileFailure& failure, const std::string& part) {
  using platform::Failure;
  namespace rights = platform::rights;
  std::string words(text::kReasonUntrustedWindows);
  // An owner failure names the part first and then its owner. An empty SID means the owner could
  // not be read, so words saying that take the owner's place.
  if (failure.why == Failure::kUntrustedOwner) {
    words += part;
    if (failure.sid.empty()) return words += text::kReasonUntrustedUnreadable;
    words += text::kReasonUntrustedOwner;
    return words += failure.who;
  }
  words += failure.who;
  words += text::kReasonUntrustedMay;
  words += part;
  words += text::kReasonUntrustedChange;
  // The order here is the order in the message. Bits without an entry are left out, so a mask may
  // hold more rights than the reader is told.
  const std::pair<std::uint32_t, std::string_view> named[] = {
      {rights::kWriteData, text::kRightWriteData},
      {rights::kAppendData, text::kRightAppendData},
      {rights::kWriteExtendedAttributes, text::kRightWriteExtendedAttributes},
      {rights::kDeleteChild, text::kRightDeleteChild},
      {rights::kWriteAttributes, text::kRightWriteAttributes},
      {rights::kDelete, text::kRightDelete},
      {rights::kWriteDac, text::kRightWriteDac},
      {rights::kWriteOwner, text::kRightWriteOwner},
  };
  // The first right found is led in by the opening words, each later one by the list separator.
  // With no known bit set, neither is written and the sentence ends before the list.
  std::string_view separator = text::kReasonUntrustedRights;
  for (const auto& [right, name] : named)
    if ((failure.rights & right) != 0) {
      words += separator;
      words += name;
      separator = text::kListSeparator;
    }
  return words;
}

}  // namespace

std::string writer_words(const std::vector<platform::Writer>& writers) {
  using Kind = platform::Writer::Kind;
  std::string words;
  for (std::size_t k = 0; k < writers.size(); ++k) {
    // Nothing goes before the first writer. Of three, the second follows the list separator and
    // the third the closing one; of two, the second follows the closing one directly.
    if (k > 0) words += k + 1 == writers.size() ? text::kWriterLast : text::kWriterList;
    const platform::Writer& writer = writers[k];
    switch (writer.kind) {
      case Kind::kOwner:
        words += writer.name;
        break;
      case Kind::kGroup:
        words += text::kReasonUntrustedGroup;
        words += writer.name;
        break;
      case Kind::kOthers:
        words += text::kReasonUntrustedOthers;
        break;
      case Kind::kAclUser:
        words += text::kWriterAccount;
        words += writer.name;
        words += text::kWriterByAclUser;
        // The ACL entry is quoted as a command takes it, so the number is cut off: "mbox (1002)"
        // ends up as user:mbox.
        words += account_word(writer.name);
        break;
      case Kind::kAclGroup:
        words += text::kReasonUntrustedGroup;
        words += writer.name;
        words += text::kWriterByAclGroup;
        words += account_word(writer.name);
        break;
      // Who the entries name is unknown here; the writer's name is put inside the remark that the
      // list cannot be read.
      case Kind::kAclUnreadable:
        words += text::kWriterAclUnreadable;
        words += writer.name;
        words += text::kWriterAclUnreadableEnd;
        break;
    }
  }
  return words;
}

std::string account_word(const std::string& words) {
  // For "bbs (1001)" the blank is found at 3 and the first three characters are returned. Words
  // without " (" come back whole.
  const std::size_t number = words.find(" (");
  return number == std::string::npos ? words : words.substr(0, number);
}

std::string failure_text(const platform::FileFailure& failure) {
  using platform::Failure;
  // The part follows the words directly, so the words must bring their own colon and blank. An
  // empty part is shown as ".", the current directory.
  auto with_part = [&](std::string_view words) {
    return std::string(words) + (failure.part.empty() ? std::string(".") : failure.part);
  };
  switch (failure.why) {
    case Failure::kNotFound:
      // Without a part it is the file itself that is missing; with one, it is a directory on the
      // way to it.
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
    case Failure::kScreenIsMailerFile:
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
    case Failure::kScreenIsConfiguration:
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
      // With no writers listed, the link is refused for its own owner, who is named. Otherwise the
      // link has a second name in a folder others may change, and those others are named instead
      // of the link's owner.
      if (failure.writers.empty()) {
        words += text::kReasonLinkRefusedOwner;
        words += failure.link_owner;
      } else {
        words += text::kReasonLinkRefusedSecondName;
        words += writer_words(failure.writers);
        words += text::kReasonLinkRefusedMayChange;
        const std::string_view may =
            failure.writers.size() > 1 ? text::kReasonUntrustedMayMany : text::kReasonUntrustedMay;
        // The words for "may" end in a blank meant for an object after them. Here a comma comes
        // next, so the last character is dropped.
        words += may.substr(0, may.size() - 1);
      }
      // A target that does not exist yet has no owner, so target_owner then holds the owner of the
      // folder it would be made in.
      words += failure.target_missing ? text::kReasonLinkRefusedFolderOwner
                                      : text::kReasonLinkRefusedTargetOwner;
      words += failure.target_owner;
      words += text::kReasonLinkRefusedEnd;
      return words;
    }
    case Failure::kSecondName: {
      // The writers count twice: they choose the opening words here, and further down they are
      // listed after the file's owner and the folder's owner.
      std::string words(failure.writers.empty() ? text::kReasonSecondName
                                                : text::kReasonSecondNameWriters);
      words += failure.part;
      words += text::kReasonSecondNameOwner;
      words += failure.target_owner;
      words += text::kReasonSecondNameFolder;
      words += failure.who;
      if (!failure.writers.empty()) {
        words += text::kReasonSecondNameMayChange;
        words += writer_words(failure.writers);
      }
      words += text::kReasonSecondNameEnd;
      return words;
    }
    case Failure::kUntrustedOwner:
    case Failure::kUntrustedGroup:
    case Failure::kUntrustedOthers: {
      // Noun and path are joined once, as in "die Datei /c", because the sentences below need them
      // as subject or as object, and the Windows wording uses them too.
      std::string part(failure.part_is_folder ? text::kReasonUntrustedFolder
                                              : text::kReasonUntrustedFile);
      part += failure.part;
      if (failure.by_descriptor) return untrusted_on_windows(failure, part);
      std::string words(text::kReasonUntrusted);
      // The plural goes by the length of the list, not by the class of failure. An empty list
      // takes the singular, which suits the one group or the others named without a list.
      const std::string_view may =
          failure.writers.size() > 1 ? text::kReasonUntrustedMayMany : text::kReasonUntrustedMay;
      if (failure.why == Failure::kUntrustedOwner) {
        words += part;
        words += text::kReasonUntrustedOwner;
        words += failure.who;
        // The owner may not be the only one who can change the part. Any writers are added as a
        // second clause, where a pronoun stands for the part, so file and folder need different
        // endings.
        if (!failure.writers.empty()) {
          words += text::kReasonUntrustedAnd;
          words += writer_words(failure.writers);
          words += may.substr(0, may.size() - 1);
          words += failure.part_is_folder ? text::kReasonUntrustedChangeFolder
                                          : text::kReasonUntrustedChangeFile;
        }
        return words;
      }
      if (failure.writers.empty()) {
        // As classified alone.
        words += failure.why == Failure::kUntrustedGroup
                     ? std::string(text::kReasonUntrustedGroup) + failure.who
                     : std::string(text::kReasonUntrustedOthers);
      } else {
        // Once there is a list, it alone decides who is named; the class of the failure and
        // failure.who no longer matter.
        words += writer_words(failure.writers);
      }
      words += may;
      words += part;
      words += text::kReasonUntrustedChange;
      return words;
    }
    // These classes have no words of their own and leave the switch for the general answer below.
    // With no default label, a compiler that checks enum switches can point out a new class that
    // is not handled.
    case Failure::kNone:
    case Failure::kExists:
    case Failure::kOther:
      break;
  }
  // The system's own text says more than the general words, so it is preferred whenever there is
  // one.
  if (!failure.system_text.empty()) return std::string(text::kReasonSystem) + failure.system_text;
  return std::string(text::kReasonOther);
}

void write_reason(Console& console, std::string_view reason) {
  // The line is put together first and written in one call, so that its start, reason and line end
  // reach the console as one piece.
  std::string line(text::kReason);
  line += reason;
  line += text::kLineEnd;
  console.write_error(line);
}

namespace {

// Takes the start of the line by value and appends to it. An empty list of pieces still gives a
// complete line.
void write_hint_line(Console& console, std::string line,
                     std::initializer_list<std::string_view> pieces) {
  for (std::string_view piece : pieces) line += piece;
  line += text::kLineEnd;
  console.write_error(line);
}

}  // namespace

void write_hint(Console& console, std::initializer_list<std::string_view> pieces) {
  write_hint_line(console, std::string(text::kHintPlain), pieces);
}

void write_line_hint(Console& console, std::size_t line,
                     std::initializer_list<std::string_view> pieces) {
  std::string start(text::kHint);
  start += std::to_string(line);
  start += text::kHintAfterLine;
  write_hint_line(console, std::move(start), pieces);
}

void report_failure(Console& console, const platform::FileFailure& failure) {
  write_reason(console, failure_text(failure));
}

}  // namespace brivalto::console
