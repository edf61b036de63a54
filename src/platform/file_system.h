// What the tool needs of a file system: folders opened once and worked in
// by name, so that a folder renamed or swapped for a link during the run
// cannot redirect a later step. Each system has its own implementation
// (file_system_posix.cc, file_system_win32.cc), tests a fault-injecting one.
// The portable logic built on these verbs is in files/.
//
// Our words: a "claimed" file is one locked while it is open (an open file
// description's write lock on POSIX; on Windows a handle that shares
// nothing but deleting); a "second name" is a further hard link; a "kernel
// link" is one the kernel makes up itself (Linux's /proc/self/fd/N, a
// "magic link").
#ifndef BRIVALTO_PLATFORM_FILE_SYSTEM_H_
#define BRIVALTO_PLATFORM_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/accounts.h"
#include "platform/path_syntax.h"
#include "platform/security_descriptor.h"

namespace brivalto::platform {

// Why a file could not be opened, read or written, in terms a sysop can act
// on. The console turns it into words; the platform only classifies.
enum class Failure {
  kNone,
  kNotFound,               // the file, or a directory on its path, is missing
  kAccessDenied,           // no permission for the file itself
  kDirectoryAccessDenied,  // no permission to create a file in its directory
  kIsDirectory,
  kNotADirectory,   // a part of the path is a file, not a directory
  kNotRegularFile,  // a device or pipe where a file is needed
  kSocket,          // a socket, which is neither read nor written as a file
  kReadOnlyStream,  // a stream of the process's own, open for reading only
  // A screen named like one of the mailer's files, or like the run's
  // configuration: neither is ever written.
  kScreenIsMailerFile,
  kScreenIsConfiguration,
  kFifoWithoutReader,
  kReaderStalled,  // the program reading a pipe took nothing for too long
  kInUse,          // another program holds the file open
  kInvalidName,    // a character or form the system's names cannot take
  kDiskFull,
  kFileTooLarge,  // the file-size limit of the process was reached
  kReadOnlyFileSystem,
  kIoError,
  kNameTooLong,
  kLinkLoop,
  kLinkRefused,  // a link whose owner may not lead the run where it points
  // A file with a further name in a folder of another owner, who may have
  // given it that name: read, it could show a file of someone else's.
  kSecondName,
  // The configuration, or a folder on its way, that an account other than
  // root and the run's own can change: by owning it, as its group, or as
  // anyone (`part` names it, `who` the account or group).
  kUntrustedOwner,
  kUntrustedGroup,
  kUntrustedOthers,
  kChanged,  // the file changed under the run (shrank, was swapped)
  kTooManyOpenFiles,
  kNoName,  // an empty path, or one that ends in a separator
  kExists,  // an exclusive create found the name taken
  kOther,
};

// Someone besides root and the run's account who may change a file, as
// the kernel decides it: its owner, its group, anyone, or an entry of its
// access ACL (the named account or group it lets write).
struct Writer {
  enum class Kind {
    kOwner,
    kGroup,
    kOthers,
    kAclUser,
    kAclGroup,
    kAclUnreadable,  // the group bits allow writing, the ACL cannot be read
  };
  Kind kind = Kind::kOthers;
  std::uint32_t id = 0;  // the account or group, but for kOthers
  std::string name;      // in words for a sysop: "bbs (1001)"
  bool operator==(const Writer&) const = default;
};

// A failure with what a sysop needs to find its cause: the part of the
// path at fault, where that is not the path itself (the first missing
// directory, the file standing where a directory should, the directory a
// file could not be created in, a refused link); for a refused link where
// it points and who owns both; for a failure no class fits, the system's
// own words.
struct FileFailure {
  FileFailure() = default;
  // NOLINTNEXTLINE(google-explicit-constructor): a class alone is a failure.
  FileFailure(Failure why_, std::string part_ = {}) : why(why_), part(std::move(part_)) {}

  Failure why = Failure::kNone;
  std::string part;
  std::string target;
  std::string link_owner;
  std::string target_owner;
  // The link's target is not there yet: target_owner is its folder's.
  bool target_missing = false;
  // Who else may change `part` (kUntrusted*), or the folder's owner who may
  // have given the file its second name (kSecondName); and whether `part`
  // is a folder on the way rather than the file itself.
  std::string who;
  bool part_is_folder = false;
  std::uint32_t permissions = 0;  // of `part`, for kUntrusted*
  // Everyone besides the owner who may change `part` (kUntrusted*), or the
  // folder that gave a second name (kSecondName), all at once, so that one
  // mend is enough.
  std::vector<Writer> writers;
  // The file the path led to is a stream, or reached through a kernel
  // link (kUntrusted*): a copy of it is no mend.
  bool part_is_stream = false;
  // Judged by a Windows security descriptor (kUntrusted*): the SID `who`
  // stands for ("" where it could not be read), and the rights it has on
  // `part` that let it change the configuration.
  bool by_descriptor = false;
  std::string sid;
  std::uint32_t rights = 0;
  std::string system_text;

  bool failed() const { return why != Failure::kNone; }
  bool operator==(const FileFailure&) const = default;
};

enum class FileKind {
  kMissing,
  kRegular,
  kDirectory,
  kLink,  // a symbolic link or junction, seen only where links are not followed
  kFifo,
  kSocket,
  kDevice,  // any other file that is not a regular one
};

// Which file a name leads to, shared by all its names and hard links.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct FileStatus {
  FileKind kind = FileKind::kMissing;
  FileIdentity identity;
  // POSIX: the mode's permission bits, owner and group.
  std::uint32_t permissions = 0;
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  // How many names the file has; 1 where the system does not tell.
  std::uint64_t links = 1;
  // Windows: the file's attributes and its owner's security identifier.
  std::uint32_t attributes = 0;
  std::string owner_sid;
  // Windows: its access list, read with the owner.
  AccessList access;

  // What the POSIX mode says; where an access ACL extends it, the group
  // bits are the ACL's mask (files/other_writers.h reads the rest).
  bool group_may_write() const { return (permissions & 020) != 0; }
  bool others_may_write() const { return (permissions & 002) != 0; }
  // A folder whose entries only their owners (and the folder's) may
  // replace or remove.
  bool is_sticky() const { return (permissions & 01000) != 0; }
};

// What a file opened for reading may be.
enum class ReadAccept {
  kRegularOnly,  // a file that can be measured and positioned in
  // Also a pipe or device, read as a stream; a FIFO only while a program
  // has it open for writing or bytes wait in it (else kNotRegularFile).
  kAnyButDirectory,
};

// A file open for reading, closed on destruction.
class ReadStream {
 public:
  virtual ~ReadStream() = default;
  // Size in bytes, as it was when the file was opened; -1 when it cannot be
  // told.
  virtual std::int64_t size() const = 0;
  // Which file this is.
  virtual FileIdentity identity() const = 0;
  // Moves to `offset` bytes from the start; false where the file cannot
  // be positioned.
  virtual bool seek(std::int64_t offset) = 0;
  // Up to `n` bytes, fewer only at the end; -1 on a read error, whose
  // reason goes to `failure`.
  virtual std::int64_t read(char* buffer, std::size_t n, FileFailure& failure) = 0;
};

// A file being written directly: a device, or a pipe whose reader must keep
// taking the bytes.
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  // All of `bytes`, or the reason why not.
  virtual FileFailure write(std::string_view bytes) = 0;
  // The content, and what the file is to keep once it has its name, on disk.
  virtual FileFailure sync() = 0;
  // Closes the file; a failure here means bytes may not have reached it.
  virtual FileFailure close() = 0;
};

// A new file under a name of its own in a folder, claimed while it is open:
// leftover removal leaves it alone.
class ClaimedFile : public WritableFile {
 public:
  // Puts the synced file in the place of `target`, a name in the same
  // folder, keeping what the system keeps of a replaced file, and closes
  // it. kInUse when another program holds the target and a later try may
  // get through.
  virtual FileFailure replace(std::string_view target, bool target_exists) = 0;
};

// What a link says. A link of the kernel's own (Linux's /proc/self/fd/N,
// behind /dev/stdin and /dev/fd/N) leads where the kernel says, to a pipe
// or an open file its text only describes: `target` is then empty,
// `reached` what it leads to, and the folder opens the name through it.
struct LinkReading {
  FileStatus link;
  std::string target;
  bool by_kernel = false;
  FileStatus reached;
};

// An open folder. Every name is one name in it, never a path; links among
// them are not followed, but for the kernel's own.
class Folder {
 public:
  virtual ~Folder() = default;

  // What is there; kMissing without a failure when nothing is.
  virtual FileFailure status(std::string_view name, FileStatus& status) = 0;
  // The folder itself.
  virtual FileFailure own_status(FileStatus& status) = 0;
  // The folder `name`, which must be one: a link put there fails.
  virtual FileFailure open_folder(std::string_view name, std::unique_ptr<Folder>& folder) = 0;
  // Where the link `name` points and the link's own status, both read from
  // one opened link: a link exchanged for another between two looks cannot
  // lend the other its owner. kChanged when `name` is no link any more.
  virtual FileFailure read_link(std::string_view name, LinkReading& reading) = 0;
  // The access ACL of `name`, a file of the kind `kind`, or of this folder
  // for "", in the system's bytes (platform/posix_acl.h); empty where it
  // has none or the system keeps none. Asked only where the mode lets the
  // group write, as the mode's group bits are then the ACL's mask.
  virtual FileFailure access_acl(std::string_view name, FileKind kind, std::string& bytes) {
    (void)name;
    (void)kind;
    bytes.clear();
    return {};
  }
  // Opens the file `name` for reading; a pipe named where a regular file is
  // wanted never blocks.
  virtual FileFailure open_read(std::string_view name, ReadAccept accept,
                                std::unique_ptr<ReadStream>& stream) = 0;
  // Whether the existing `name` could be opened for writing; another program
  // holding it open is no reason to refuse.
  virtual FileFailure check_writable(std::string_view name, const FileStatus& status) = 0;
  // Opens the device or pipe `name`, which must still be the file `status`
  // describes, for writing as it is; a pipe nobody reads fails at once.
  virtual FileFailure open_direct(std::string_view name, const FileStatus& status,
                                  std::unique_ptr<WritableFile>& file) = 0;
  // Creates `name`, which must not exist (kExists when it does), and claims
  // it. It gets what `replaced` carries over, or a new file's defaults.
  virtual FileFailure create_claimed(std::string_view name, const FileStatus* replaced,
                                     std::unique_ptr<ClaimedFile>& file) = 0;
  // The names in the folder; none when it cannot be read.
  virtual std::vector<std::string> list() = 0;
  // Removes the regular file `name` unless someone has claimed it or, where
  // `owners` (named as Accounts::owner() names them) is not empty, it
  // belongs to none of them.
  virtual void remove_unclaimed(std::string_view name, const std::vector<std::string>& owners) = 0;
  // Removes `name`, this run's own temporary file; nothing is said when it
  // cannot be removed.
  virtual void remove(std::string_view name) = 0;
  // Whether another program still holds `name` so that replacing it fails.
  virtual bool busy(std::string_view name) = 0;
  // Makes the names in the folder durable.
  virtual void sync() = 0;
  // Whether the folder is still where the full `path` names it, as far as
  // one cheap look can tell; false where the system cannot tell.
  virtual bool still_at(std::string_view path) = 0;
  // What the termination handlers are given to remove a name of this
  // folder with remove_at_termination(): the folder, and `name` as they
  // hand it to the system.
  virtual std::intptr_t termination_handle() const = 0;
  virtual std::string termination_name(std::string_view name) const = 0;
};

// A file system, and the accounts its files belong to.
class FileSystem : public Accounts {
 public:
  virtual ~FileSystem() = default;

  // How the system spells paths and names (platform/path_syntax.h).
  virtual const PathSyntax& syntax() const = 0;
  bool is_separator(char c) const { return syntax().is_separator(c); }
  std::size_t root_length(std::string_view path) const { return syntax().root_length(path); }
  std::string name_as_created(std::string_view name) const {
    return syntax().name_as_created(name);
  }
  std::size_t name_limit() const { return syntax().name_limit; }
  // Whether two names of one folder name the same file (Windows ignores
  // letter case, as the system folds it).
  virtual bool same_name(std::string_view a, std::string_view b) const = 0;

  // The folder a path begins at: `root` as root_length() found it, or the
  // current folder for "".
  virtual FileFailure open_root(std::string_view root, std::unique_ptr<Folder>& folder) = 0;
  // The current folder's full name, for telling a sysop where a file was
  // looked for; "" when it cannot be told.
  virtual std::string current_folder_name() = 0;

  // `count` unpredictable bytes, for names no other program can guess;
  // false when the system gives none.
  virtual bool random_bytes(unsigned char* bytes, std::size_t count) = 0;
  // Waits, between the tries at a busy screen.
  virtual void pause_milliseconds(int milliseconds) = 0;
  // While held, the termination handlers (signals, console events) wait, so
  // they never see a temporary file half registered.
  virtual void hold_termination() = 0;
  virtual void release_termination() = 0;
};

// The running system's file system.
FileSystem& system_file_system();

// For the termination handlers: removes `name` from the folder a
// Folder::termination_handle() gave. Makes only async-signal-safe calls.
void remove_at_termination(std::intptr_t folder, const char* name);

}  // namespace brivalto::platform

#endif  // BRIVALTO_PLATFORM_FILE_SYSTEM_H_
