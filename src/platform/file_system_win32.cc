// The file system on Windows: a folder is a directory handle that nobody
// can rename or remove while the run holds it, and so is every folder above
// it. Win32 has no calls relative to a directory handle, so each step names
// its file by the held folder's full path and the file's name: with every
// folder on that path held, the path leads where the handle is.
//
// Files are handles from CreateFileW and are read and written as they are:
// there is no text mode between the tool and its files. Names arrive as the
// bytes of the configuration, which a DOS editor wrote in the OEM code page.
#include "platform/windows_preamble_win32.h"
// windows.h first: the others need its types.
#include <aclapi.h>
#include <bcrypt.h>
#include <sddl.h>
#include <winioctl.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/local_memory_win32.h"
#include "platform/path_syntax.h"
#include "platform/reparse_point.h"
#include "platform/scoped_handle_win32.h"
#include "platform/termination_win32.h"
#include "platform/win32_text.h"
#include "platform/write_all_win32.h"

// A quota on the volume ran out; not every SDK names it.
#ifndef ERROR_DISK_QUOTA_EXCEEDED
#define ERROR_DISK_QUOTA_EXCEEDED 1295L
#endif

namespace brivalto::platform {

namespace {

const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// What a folder is held with: shared for everything but deleting, so that
// the folder can be neither renamed nor removed. Sharing counts only for
// data access, so each way of opening one asks for traversing at least;
// one that cannot get even that is held for attributes alone, which does
// not keep it in place.
const DWORD kFolderShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
const DWORD kFolderAccess[] = {
    FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | READ_CONTROL | SYNCHRONIZE,
    FILE_TRAVERSE | FILE_READ_ATTRIBUTES | READ_CONTROL | SYNCHRONIZE,
    FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
    FILE_READ_ATTRIBUTES | SYNCHRONIZE,
};

// A pipe is written in pieces this large; a screen waits for the pipe's
// reader kStallMilliseconds in all, so that a reader that takes a little now
// and then holds the run no longer than one that stops.
constexpr DWORD kPipeChunk = 4096;
constexpr DWORD kStallMilliseconds = 5000;
// The longest name a termination handler is given, in UTF-16 units: the
// table's names are shorter in bytes.
constexpr std::size_t kTerminationNameMax = 4096;
constexpr DWORD kReparseBufferSize = 16 * 1024;

Failure failure_of(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_UNIT:
      return Failure::kNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
      return Failure::kAccessDenied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
      return Failure::kInUse;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return Failure::kInvalidName;
    case ERROR_DIRECTORY:
      return Failure::kNotADirectory;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return Failure::kExists;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_QUOTA_EXCEEDED:
      return Failure::kDiskFull;
    case ERROR_FILE_TOO_LARGE:
      return Failure::kFileTooLarge;
    case ERROR_WRITE_PROTECT:
      return Failure::kReadOnlyFileSystem;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_NOT_READY:
      return Failure::kIoError;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
      return Failure::kNameTooLong;
    case ERROR_CANT_RESOLVE_FILENAME:
      return Failure::kLinkLoop;
    case ERROR_TOO_MANY_OPEN_FILES:
      return Failure::kTooManyOpenFiles;
    default:
      return Failure::kOther;
  }
}

// The system's own words for an error, in the OEM code page, without the
// line end and full stop FormatMessage gives them; the number where it has
// none.
std::string system_text(DWORD error) {
  wchar_t words[512];
  DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             error, 0, words, static_cast<DWORD>(std::size(words)), nullptr);
  while (n > 0 && (words[n - 1] == L'\r' || words[n - 1] == L'\n' || words[n - 1] == L' ' ||
                   words[n - 1] == L'.'))
    --n;
  std::string text = to_oem(std::wstring_view(words, n));
  return text.empty() ? std::to_string(error) : text;
}

FileFailure failed(DWORD error) {
  FileFailure failure{failure_of(error), {}};
  if (failure.why == Failure::kOther) failure.system_text = system_text(error);
  return failure;
}

FileFailure last_failure() { return failed(::GetLastError()); }

std::string to_utf8(std::wstring_view text) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int size = static_cast<int>(text.size());
  int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string bytes(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, bytes.data(), n, nullptr, nullptr);
  return bytes;
}

// Names and paths: the rules are in platform/path_syntax.h.

using namespace windows_paths;

// The folder of devices, or of pipes, that a "\\.\" root names; it has no
// handle.
bool is_device_folder(std::wstring_view root) {
  if (!has_device_prefix(root)) return false;
  if (root.size() == 4) return true;
  const std::size_t end = separator_from(root, 4);
  return end != std::wstring_view::npos && is_word(root.substr(4, end - 4), "pipe");
}

bool is_pipe_folder(std::wstring_view root) { return root.size() > 4 && is_device_folder(root); }

std::wstring join(const std::wstring& folder, std::wstring_view name) {
  std::wstring path = folder;
  if (!path.empty() && !is_separator_of(path.back())) path += L'\\';
  path += name;
  return path;
}

// The full form of a path; "" when there is none.
std::wstring full_path(const std::wstring& path) {
  DWORD n = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return {};
  std::wstring full(n, L'\0');
  n = ::GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
  if (n == 0 || n >= full.size()) return {};
  full.resize(n);
  return full;
}

// The path of an open file, every link on the way followed; "" when the
// system cannot tell.
std::wstring final_path(HANDLE handle) {
  DWORD n = ::GetFinalPathNameByHandleW(handle, nullptr, 0, FILE_NAME_NORMALIZED);
  if (n == 0) return {};
  std::wstring path(n, L'\0');
  n = ::GetFinalPathNameByHandleW(handle, path.data(), n, FILE_NAME_NORMALIZED);
  if (n == 0 || n >= path.size()) return {};
  path.resize(n);
  return path;
}

// "\\?\C:\x" as "C:\x", "\\?\UNC\server\share" as "\\server\share": the
// forms whose names Windows treats as it treats those of the
// configuration.
std::wstring without_verbatim(const std::wstring& path) {
  return without_long_prefix(std::wstring_view(path));
}

// Files.

FileIdentity identity_of(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber,
          (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

// Whether the open file is a symbolic link or junction itself, which only
// an open with FILE_FLAG_OPEN_REPARSE_POINT gives. Other reparse points
// (deduplicated or cloud files) are the files they stand for.
bool is_link(HANDLE handle, DWORD attributes) {
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
  FILE_ATTRIBUTE_TAG_INFO tag = {};
  return ::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
         is_link_tag(tag.ReparseTag);
}

std::string sid_text(PSID sid) {
  LPWSTR text = nullptr;
  if (sid == nullptr || !::ConvertSidToStringSidW(sid, &text)) return {};
  LocalMemory<wchar_t> kept(text);
  return to_oem(text);
}

// The SID in an access entry, which begins at `offset`; "" where it does
// not fit the entry.
std::string entry_sid(const ACE_HEADER* header, std::size_t offset) {
  // Revision, count of sub-authorities and authority come first.
  constexpr std::size_t kSidHead = 8;
  if (offset + kSidHead > header->AceSize) return {};
  PSID sid = const_cast<char*>(reinterpret_cast<const char*>(header) + offset);
  if (!::IsValidSid(sid) ||
      offset + ::GetSidLengthRequired(*::GetSidSubAuthorityCount(sid)) > header->AceSize)
    return {};
  return sid_text(sid);
}

// Who owns the open file, as a security identifier ("S-1-5-18"), and its
// access list, both unread where the handle may not read them.
void read_security(HANDLE handle, FileStatus& status) {
  using State = AccessList::State;
  status.access = {State::kUnreadable, {}};
  PSID owner = nullptr;
  PACL list = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(handle, SE_FILE_OBJECT,
                        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                        &list, nullptr, &descriptor) != ERROR_SUCCESS)
    return;
  LocalMemory<void> kept(descriptor);
  status.owner_sid = sid_text(owner);
  // No list, or a NULL one, keeps nobody out.
  if (list == nullptr) {
    status.access.state = State::kNull;
    return;
  }
  std::vector<AccessEntry> entries;
  for (DWORD k = 0; k < list->AceCount; ++k) {
    void* ace = nullptr;
    if (!::GetAce(list, k, &ace)) return;
    const auto* header = static_cast<const ACE_HEADER*>(ace);
    AccessEntry entry;
    entry.flags = header->AceFlags;
    const auto* plain = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
    switch (header->AceType) {
      case ACCESS_ALLOWED_ACE_TYPE:
      case ACCESS_ALLOWED_CALLBACK_ACE_TYPE:
      case ACCESS_DENIED_ACE_TYPE:
        entry.allow = header->AceType != ACCESS_DENIED_ACE_TYPE;
        entry.rights = plain->Mask;
        entry.sid = entry_sid(header, offsetof(ACCESS_ALLOWED_ACE, SidStart));
        break;
      case ACCESS_ALLOWED_OBJECT_ACE_TYPE:
      case ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE: {
        // The SID follows the object types present.
        const auto* object = static_cast<const ACCESS_ALLOWED_OBJECT_ACE*>(ace);
        std::size_t offset = offsetof(ACCESS_ALLOWED_OBJECT_ACE, ObjectType);
        if (object->Flags & ACE_OBJECT_TYPE_PRESENT) offset += sizeof(GUID);
        if (object->Flags & ACE_INHERITED_OBJECT_TYPE_PRESENT) offset += sizeof(GUID);
        entry.allow = true;
        entry.rights = object->Mask;
        entry.sid = entry_sid(header, offset);
        break;
      }
      default:
        // A deny on a condition may not apply: it takes nothing away.
        continue;
    }
    entries.push_back(std::move(entry));
  }
  status.access = {State::kEntries, std::move(entries)};
}

// The account the run runs as.
std::string own_account() {
  ScopedHandle token;
  HANDLE opened = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &opened)) return {};
  token.reset(opened);
  DWORD size = 0;
  ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  if (size == 0) return {};
  std::string buffer(size, '\0');
  if (!::GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) return {};
  TOKEN_USER user;
  std::memcpy(&user, buffer.data(), sizeof user);
  return sid_text(user.User.Sid);
}

// What an open file is. Devices (NUL, a port) and pipes answer no more.
FileFailure status_of(HANDLE handle, FileStatus& status) {
  status = {};
  ::SetLastError(NO_ERROR);
  const DWORD type = ::GetFileType(handle);
  if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR) return last_failure();
  if (type != FILE_TYPE_DISK) {
    status.kind = type == FILE_TYPE_PIPE ? FileKind::kFifo : FileKind::kDevice;
    return {};
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(handle, &info)) return last_failure();
  status.identity = identity_of(info);
  status.attributes = info.dwFileAttributes;
  status.kind = is_link(handle, info.dwFileAttributes)               ? FileKind::kLink
                : (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::kDirectory
                                                                     : FileKind::kRegular;
  read_security(handle, status);
  return {};
}

// Opens the folder `path` to hold it; a link there is followed only when
// `follow` is set, and is kChanged otherwise.
FileFailure open_directory(const std::wstring& path, bool follow, ScopedHandle& folder,
                           BY_HANDLE_FILE_INFORMATION& info) {
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  ScopedHandle opened;
  for (DWORD access : kFolderAccess) {
    opened.reset(
        ::CreateFileW(path.c_str(), access, kFolderShare, nullptr, OPEN_EXISTING, flags, nullptr));
    if (opened || ::GetLastError() != ERROR_ACCESS_DENIED) break;
  }
  if (!opened) return last_failure();
  if (!::GetFileInformationByHandle(opened.get(), &info)) return last_failure();
  if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return {Failure::kNotADirectory, {}};
  if (!follow && is_link(opened.get(), info.dwFileAttributes)) return {Failure::kChanged, {}};
  folder = std::move(opened);
  return {};
}

// Whether another program holds `path` so that it cannot be deleted, which
// replacing it needs.
bool held_by_another(const std::wstring& path) {
  ScopedHandle probe(::CreateFileW(path.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (probe) return false;
  const DWORD error = ::GetLastError();
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// Another program holding the screen may let go: kInUse is tried again.
FileFailure replace_failure(DWORD error, const std::wstring& target) {
  if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
      error == ERROR_USER_MAPPED_FILE)
    return {Failure::kInUse, {}};
  if ((error == ERROR_ACCESS_DENIED || error == ERROR_UNABLE_TO_REMOVE_REPLACED) &&
      held_by_another(target))
    return {Failure::kInUse, {}};
  return failed(error);
}

// A folder held open, and the folder it was entered from, held as long as
// it is, so that no folder on its path can be renamed meanwhile.
struct Node {
  ScopedHandle handle;  // none for the device and pipe folders
  std::wstring path;    // full, without "\\?\"
  std::shared_ptr<const Node> parent;
  bool devices = false;  // "\\.\": devices by name, no handle
  bool pipes = false;    // "\\.\pipe\"
};

std::shared_ptr<const Node> make_node(ScopedHandle handle, std::wstring path,
                                      std::shared_ptr<const Node> parent) {
  auto node = std::make_shared<Node>();
  node->handle = std::move(handle);
  node->path = std::move(path);
  node->parent = std::move(parent);
  return node;
}

// The folder `full` names, links on the way followed, held with every
// folder of its path from the volume's root. Where one of them cannot be
// held, or the chain does not end at the folder named, the folder is held
// alone.
FileFailure open_chain(const std::wstring& full, std::shared_ptr<const Node>& out) {
  ScopedHandle named;
  BY_HANDLE_FILE_INFORMATION named_info;
  if (FileFailure f = open_directory(full, true, named, named_info); f.failed()) return f;
  std::wstring final = without_verbatim(final_path(named.get()));
  if (final.empty()) final = full;
  const std::wstring_view path(final);
  const std::size_t root = root_length_of(path);

  std::shared_ptr<const Node> chain;
  if (root > 0 && root <= path.size()) {
    std::wstring at(path.substr(0, root));
    ScopedHandle handle;
    BY_HANDLE_FILE_INFORMATION info;
    bool held = !open_directory(at, false, handle, info).failed();
    if (held) chain = make_node(std::move(handle), at, nullptr);
    for (std::size_t from = root; held && from < path.size();) {
      std::size_t to = separator_from(path, from);
      if (to == std::wstring_view::npos) to = path.size();
      if (to > from) {
        at = join(at, path.substr(from, to - from));
        held = !open_directory(at, false, handle, info).failed();
        if (held) chain = make_node(std::move(handle), at, chain);
      }
      from = to + 1;
    }
    if (!held || !(identity_of(info) == identity_of(named_info))) chain.reset();
  }
  out = chain ? chain : make_node(std::move(named), final, nullptr);
  return {};
}

// A file open for reading: a regular file, or a pipe or device read as a
// stream.
class Win32ReadStream final : public ReadStream {
 public:
  Win32ReadStream(ScopedHandle handle, FileIdentity identity, std::int64_t size)
      : handle_(std::move(handle)), identity_(identity), size_(size) {}

  std::int64_t size() const override { return size_; }
  FileIdentity identity() const override { return identity_; }
  bool seek(std::int64_t offset) override {
    LARGE_INTEGER to, at;
    to.QuadPart = offset;
    return ::SetFilePointerEx(handle_.get(), to, &at, FILE_BEGIN) && at.QuadPart == offset;
  }
  std::int64_t read(char* buffer, std::size_t n, FileFailure& failure) override {
    std::size_t done = 0;
    while (done < n) {
      DWORD chunk = static_cast<DWORD>(std::min(n - done, kIoChunk));
      DWORD got = 0;
      if (!::ReadFile(handle_.get(), buffer + done, chunk, &got, nullptr)) {
        const DWORD error = ::GetLastError();
        // The writer of a pipe has gone: the end of the stream.
        if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) break;
        failure = failed(error);
        return -1;
      }
      if (got == 0) break;
      done += got;
    }
    return static_cast<std::int64_t>(done);
  }

 private:
  ScopedHandle handle_;
  FileIdentity identity_;
  std::int64_t size_;
};

// A device or pipe, written as it is. A pipe is written overlapped, piece
// by piece, so that a reader that stops taking bytes ends the write after
// a while instead of holding the run for ever.
class Win32DirectFile final : public WritableFile {
 public:
  Win32DirectFile(ScopedHandle handle, bool pipe) : handle_(std::move(handle)), pipe_(pipe) {}
  ~Win32DirectFile() override { (void)close(); }

  FileFailure write(std::string_view bytes) override {
    if (!handle_) return {Failure::kOther, {}};
    if (!pipe_)
      return write_all(handle_.get(), bytes.data(), bytes.size()) ? FileFailure{} : last_failure();
    ScopedHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event) return last_failure();
    while (!bytes.empty()) {
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), kPipeChunk));
      OVERLAPPED overlapped = {};
      overlapped.hEvent = event.get();
      if (!::WriteFile(handle_.get(), bytes.data(), chunk, nullptr, &overlapped)) {
        if (::GetLastError() != ERROR_IO_PENDING) return last_failure();
        const ULONGLONG start = ::GetTickCount64();
        const DWORD left = waited_ < kStallMilliseconds ? kStallMilliseconds - waited_ : 0;
        const DWORD woke = ::WaitForSingleObject(event.get(), left);
        waited_ +=
            static_cast<DWORD>(std::min<ULONGLONG>(::GetTickCount64() - start, kStallMilliseconds));
        if (woke == WAIT_TIMEOUT) {
          ::CancelIoEx(handle_.get(), &overlapped);
          // The write must be over before `overlapped` goes.
          DWORD ignored = 0;
          ::GetOverlappedResult(handle_.get(), &overlapped, &ignored, TRUE);
          return {Failure::kReaderStalled, {}};
        }
      }
      DWORD written = 0;
      if (!::GetOverlappedResult(handle_.get(), &overlapped, &written, TRUE)) return last_failure();
      if (written == 0) return {Failure::kReaderStalled, {}};
      bytes.remove_prefix(written);
    }
    return {};
  }
  // A device keeps nothing, and a pipe's flush would wait for its reader.
  FileFailure sync() override { return {}; }
  FileFailure close() override { return handle_.close() ? FileFailure{} : last_failure(); }

 private:
  ScopedHandle handle_;
  bool pipe_;
  DWORD waited_ = 0;  // milliseconds this screen has waited for the pipe's reader
};

// A temporary screen, claimed while its handle is open: the handle shares
// deleting alone, which the termination handler does while it is open.
class Win32ClaimedFile final : public ClaimedFile {
 public:
  Win32ClaimedFile(std::shared_ptr<const Node> folder, ScopedHandle handle, std::wstring path,
                   DWORD attributes)
      : folder_(std::move(folder)),
        handle_(std::move(handle)),
        path_(std::move(path)),
        attributes_(attributes) {}
  ~Win32ClaimedFile() override { (void)close(); }

  FileFailure write(std::string_view bytes) override {
    if (!handle_) return {Failure::kOther, {}};
    return write_all(handle_.get(), bytes.data(), bytes.size()) ? FileFailure{} : last_failure();
  }
  FileFailure sync() override {
    if (!handle_) return {Failure::kOther, {}};
    // How the screen is to be shown once it has its name: no longer hidden.
    FILE_BASIC_INFO basic = {};
    basic.FileAttributes = attributes_;
    if (!::SetFileInformationByHandle(handle_.get(), FileBasicInfo, &basic, sizeof basic) ||
        !::FlushFileBuffers(handle_.get()))
      return last_failure();
    return {};
  }
  FileFailure close() override { return handle_.close() ? FileFailure{} : last_failure(); }

  FileFailure replace(std::string_view target, bool target_exists) override {
    const std::wstring to = join(folder_->path, wide_path(target));
    if (target_exists) {
      // A failed ReplaceFileW may leave a file of its own behind (wine's
      // "rfXXXX.tmp"): a screen another program holds is not tried.
      if (held_by_another(to)) return {Failure::kInUse, {}};
      // ReplaceFileW opens the new file sharing nothing, so it is let go;
      // it keeps the old screen's security settings. The attributes are on
      // the new file already.
      (void)handle_.close();
      if (::ReplaceFileW(to.c_str(), path_.c_str(), nullptr, 0, nullptr, nullptr)) return {};
      const DWORD error = ::GetLastError();
      // The old screen went away meanwhile, or was removed while the new
      // one kept its temporary name: what is left is a plain rename.
      const bool gone = ::GetFileAttributesW(to.c_str()) == INVALID_FILE_ATTRIBUTES;
      if (!(gone && (error == ERROR_FILE_NOT_FOUND || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT ||
                     error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2))) {
        claim_again();
        return replace_failure(error, to);
      }
    }
    // Renamed while still claimed: the handle shares deleting.
    if (!::MoveFileExW(path_.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return replace_failure(::GetLastError(), to);
    (void)handle_.close();
    return {};
  }

 private:
  // Claims the closed file again while the replace waits, with read access,
  // which an open sharing nothing (the leftover rule) cannot get past;
  // shared for deleting and reading, so that the next try can let go of it.
  void claim_again() {
    if (handle_) return;
    handle_.reset(::CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  }

  std::shared_ptr<const Node> folder_;
  ScopedHandle handle_;
  std::wstring path_;
  DWORD attributes_;
};

class Win32Folder final : public Folder {
 public:
  explicit Win32Folder(std::shared_ptr<const Node> node) : node_(std::move(node)) {}

  FileFailure status(std::string_view name, FileStatus& status) override {
    status = {};
    // Opening a pipe to look at it would take the reader's only instance.
    if (node_->pipes) {
      status.kind = FileKind::kFifo;
      return {};
    }
    if (is_invalid_name(name)) return {Failure::kInvalidName, {}};
    const std::wstring path = path_of(name);
    // No data access, so that no share mode of another program is in the
    // way; the owner where it may be read.
    ScopedHandle query;
    for (DWORD access : {DWORD{FILE_READ_ATTRIBUTES | READ_CONTROL}, DWORD{FILE_READ_ATTRIBUTES}}) {
      query.reset(::CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                nullptr));
      if (query || ::GetLastError() != ERROR_ACCESS_DENIED) break;
    }
    if (query) return status_of(query.get(), status);
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return {};
    // A device that answers no queries (CON) may still take writes.
    ScopedHandle device(::CreateFileW(path.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (device && ::GetFileType(device.get()) != FILE_TYPE_DISK) {
      status.kind = FileKind::kDevice;
      return {};
    }
    return failed(error);
  }

  FileFailure own_status(FileStatus& status) override {
    if (node_->devices) {
      status = {};
      status.kind = FileKind::kDirectory;
      return {};
    }
    return status_of(node_->handle.get(), status);
  }

  FileFailure open_folder(std::string_view name, std::unique_ptr<Folder>& folder) override {
    if (name == "." || (name == ".." && node_->devices)) {
      folder = std::make_unique<Win32Folder>(node_);
      return {};
    }
    if (node_->devices) return {Failure::kNotFound, {}};
    if (name == "..") {
      if (node_->parent) {
        folder = std::make_unique<Win32Folder>(node_->parent);
        return {};
      }
      // A folder held alone, or a volume's root, which is its own parent.
      std::shared_ptr<const Node> parent;
      if (FileFailure f = open_chain(full_path(join(node_->path, L"..")), parent); f.failed())
        return f;
      folder = std::make_unique<Win32Folder>(std::move(parent));
      return {};
    }
    if (is_invalid_name(name)) return {Failure::kInvalidName, {}};
    const std::wstring path = join(node_->path, wide_path(stored_name(name)));
    ScopedHandle handle;
    BY_HANDLE_FILE_INFORMATION info;
    if (FileFailure f = open_directory(path, false, handle, info); f.failed()) return f;
    folder = std::make_unique<Win32Folder>(make_node(std::move(handle), path, node_));
    return {};
  }

  FileFailure read_link(std::string_view name, LinkReading& reading) override {
    reading = LinkReading{};
    FileStatus& link_status = reading.link;
    std::string& target = reading.target;
    if (node_->devices) return {Failure::kNotFound, {}};
    const std::wstring path = path_of(name);
    // The link is held without delete sharing while it is read, so that no
    // other link can be renamed into its place: its owner, its data and,
    // below, where the system takes it all belong to this one link.
    ScopedHandle link;
    for (DWORD access : {DWORD{FILE_READ_ATTRIBUTES | READ_CONTROL}, DWORD{FILE_READ_ATTRIBUTES}}) {
      link.reset(::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
      if (link || ::GetLastError() != ERROR_ACCESS_DENIED) break;
    }
    if (!link) return last_failure();
    if (FileFailure f = status_of(link.get(), link_status); f.failed()) return f;
    if (link_status.kind != FileKind::kLink) return {Failure::kChanged, {}};
    std::wstring led_to;
    {
      std::string data(kReparseBufferSize, '\0');
      DWORD got = 0;
      if (::DeviceIoControl(link.get(), FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(),
                            kReparseBufferSize, &got, nullptr)) {
        const std::u16string units =
            reparse_target(reinterpret_cast<const unsigned char*>(data.data()), got);
        led_to.assign(units.begin(), units.end());
      } else if (::GetLastError() == ERROR_NOT_A_REPARSE_POINT) {
        return {Failure::kChanged, {}};
      }
    }
    if (led_to.empty()) {
      // Where the system takes it, for a link whose data cannot be read or
      // walked.
      ScopedHandle followed(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
      if (!followed) return last_failure();
      led_to = without_verbatim(final_path(followed.get()));
      if (led_to.empty()) return last_failure();
    }
    target = to_oem(led_to);
    if (target.find('?') != std::string::npos) return {Failure::kInvalidName, {}};
    return {};
  }

  FileFailure open_read(std::string_view name, ReadAccept accept,
                        std::unique_ptr<ReadStream>& stream) override {
    if (!node_->devices && is_invalid_name(name)) return {Failure::kInvalidName, {}};
    const std::wstring path = path_of(name);
    // The mailer may be writing the file, or replace it, while it is read.
    // A link put there since it was looked at is not followed; another
    // reparse point is opened as the file it stands for.
    const DWORD own = node_->devices ? 0 : FILE_FLAG_OPEN_REPARSE_POINT;
    ScopedHandle handle(
        ::CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, own, nullptr));
    if (!handle) {
      const DWORD error = ::GetLastError();
      // A directory opened as a file is refused with "access denied".
      const DWORD attributes = ::GetFileAttributesW(path.c_str());
      if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
          (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return {Failure::kIsDirectory, {}};
      return failed(error);
    }
    FileStatus status;
    if (FileFailure f = status_of(handle.get(), status); f.failed()) return f;
    if (status.kind == FileKind::kLink) return {Failure::kChanged, {}};
    if (status.kind == FileKind::kDirectory) return {Failure::kIsDirectory, {}};
    if (status.kind != FileKind::kRegular && accept == ReadAccept::kRegularOnly)
      return {Failure::kNotRegularFile, {}};
    if (status.attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      handle.reset(
          ::CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
      if (!handle) return last_failure();
    }
    std::int64_t size = -1;
    LARGE_INTEGER measured;
    if (status.kind == FileKind::kRegular) {
      if (!::GetFileSizeEx(handle.get(), &measured)) return last_failure();
      size = measured.QuadPart;
    }
    stream = std::make_unique<Win32ReadStream>(std::move(handle), status.identity, size);
    return {};
  }

  FileFailure check_writable(std::string_view name, const FileStatus& status) override {
    if (status.kind != FileKind::kRegular) return {};
    if (status.attributes & FILE_ATTRIBUTE_READONLY) return {Failure::kAccessDenied, {}};
    // What a plain open could not write is not replaced either. Another
    // program showing the screen is no reason to refuse: the replace waits.
    ScopedHandle probe(::CreateFileW(path_of(name).c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!probe) {
      const DWORD error = ::GetLastError();
      if (error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION) return failed(error);
    }
    return {};
  }

  FileFailure open_direct(std::string_view name, const FileStatus& status,
                          std::unique_ptr<WritableFile>& file) override {
    const bool pipe = status.kind == FileKind::kFifo;
    ScopedHandle handle(::CreateFileW(path_of(name).c_str(), GENERIC_WRITE,
                                      pipe ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, pipe ? FILE_FLAG_OVERLAPPED : 0, nullptr));
    if (!handle) {
      const DWORD error = ::GetLastError();
      if (pipe && (error == ERROR_FILE_NOT_FOUND || error == ERROR_PIPE_BUSY))
        return {Failure::kFifoWithoutReader, {}};
      return failed(error);
    }
    // Never a file on a disk: that is replaced, not written over.
    if (::GetFileType(handle.get()) == FILE_TYPE_DISK) return {Failure::kChanged, {}};
    file = std::make_unique<Win32DirectFile>(std::move(handle), pipe);
    return {};
  }

  FileFailure create_claimed(std::string_view name, const FileStatus* replaced,
                             std::unique_ptr<ClaimedFile>& file) override {
    if (node_->devices) return {Failure::kNotRegularFile, {}};
    if (is_invalid_name(name)) return {Failure::kInvalidName, {}};
    const std::wstring path = path_of(name);
    // Shared for deleting alone. Another run clearing leftovers opens it
    // sharing nothing, which fails as long as this handle is open. Hidden
    // while it is written.
    ScopedHandle handle(
        ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle) return last_failure();
    // The screen keeps how it is shown; its content is new, so it is due
    // for the next backup.
    const DWORD kept =
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;
    if (replaced != nullptr) attributes |= replaced->attributes & kept;
    file = std::make_unique<Win32ClaimedFile>(node_, std::move(handle), path, attributes);
    return {};
  }

  std::vector<std::string> list() override {
    std::vector<std::string> names;
    if (node_->devices) return names;
    // Listed through the handle: the folder held, not whatever its path
    // names now.
    std::vector<LONGLONG> buffer(8 * 1024);
    const DWORD size = static_cast<DWORD>(buffer.size() * sizeof(LONGLONG));
    FILE_INFO_BY_HANDLE_CLASS next = FileIdBothDirectoryRestartInfo;
    while (::GetFileInformationByHandleEx(node_->handle.get(), next, buffer.data(), size)) {
      next = FileIdBothDirectoryInfo;
      const char* at = reinterpret_cast<const char*>(buffer.data());
      for (;;) {
        const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
        names.push_back(
            to_oem(std::wstring_view(entry->FileName, entry->FileNameLength / sizeof(wchar_t))));
        if (entry->NextEntryOffset == 0) break;
        at += entry->NextEntryOffset;
      }
    }
    return names;
  }

  // A live run holds its temporary file open, which makes an open that
  // shares nothing fail; one that gets through has found a file nobody
  // writes, and deletes it through that handle, so that nothing opened in
  // between is deleted instead.
  // Windows has no sticky folders: `owners` is never given.
  void remove_unclaimed(std::string_view name, const std::vector<std::string>&) override {
    if (node_->devices) return;
    const DWORD kNotAFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    // The link itself, were a link put there since it was listed.
    ScopedHandle file(::CreateFileW(path_of(name).c_str(), DELETE | FILE_READ_ATTRIBUTES, 0,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) return;
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileType(file.get()) == FILE_TYPE_DISK &&
        ::GetFileInformationByHandle(file.get(), &info) && !(info.dwFileAttributes & kNotAFile)) {
      FILE_DISPOSITION_INFO disposition = {TRUE};
      ::SetFileInformationByHandle(file.get(), FileDispositionInfo, &disposition,
                                   sizeof disposition);
    }
  }

  void remove(std::string_view name) override {
    if (!node_->devices) ::DeleteFileW(path_of(name).c_str());
  }

  bool busy(std::string_view name) override {
    return !node_->devices && held_by_another(path_of(name));
  }

  // The rename is written through (MOVEFILE_WRITE_THROUGH, and ReplaceFileW
  // on the volume's journal): Windows has no sync of a folder's names.
  void sync() override {}

  // The handler deletes by path: Win32 deletes no name relative to a
  // handle. The path is kept in UTF-8, which holds every name.
  // Each step names its file by the held folder's path anyway.
  bool still_at(std::string_view) override { return false; }

  std::intptr_t termination_handle() const override { return 0; }
  std::string termination_name(std::string_view name) const override {
    return to_utf8(path_of(name));
  }

 private:
  std::wstring path_of(std::string_view name) const { return join(node_->path, wide_path(name)); }

  std::shared_ptr<const Node> node_;
};

bool same_wide_name(std::wstring_view a, std::wstring_view b) {
  return a.size() <= INT_MAX && b.size() <= INT_MAX &&
         ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

class Win32FileSystem final : public FileSystem {
 public:
  const PathSyntax& syntax() const override { return windows_path_syntax(); }
  bool same_name(std::string_view a, std::string_view b) const override {
    return same_wide_name(wide_path(a), wide_path(b));
  }

  FileFailure open_root(std::string_view root, std::unique_ptr<Folder>& folder) override {
    const std::wstring spelled = root.empty() ? std::wstring(L".") : wide_path(root);
    if (is_device_folder(spelled)) {
      auto node = std::make_shared<Node>();
      node->path = spelled;
      node->devices = true;
      node->pipes = is_pipe_folder(spelled);
      folder = std::make_unique<Win32Folder>(std::move(node));
      return {};
    }
    const std::wstring full = full_path(spelled);
    if (full.empty()) return last_failure();
    std::shared_ptr<const Node> node;
    if (FileFailure f = open_chain(full, node); f.failed()) return f;
    folder = std::make_unique<Win32Folder>(std::move(node));
    return {};
  }

  std::string current_folder_name() override {
    DWORD n = ::GetCurrentDirectoryW(0, nullptr);
    if (n == 0) return {};
    std::wstring path(n, L'\0');
    n = ::GetCurrentDirectoryW(n, path.data());
    if (n == 0 || n >= path.size()) return {};
    path.resize(n);
    return to_oem(path);
  }

  // Owners are security identifiers, "" where the owner could not be read.
  // The administrator is SYSTEM or the Administrators, whose group owns what
  // an elevated administrator makes. The run's account is read once.
  std::string owner(const FileStatus& status) const override { return status.owner_sid; }
  std::string run_account() const override {
    static const std::string own = own_account();
    return own;
  }
  std::vector<std::string> root_accounts() const override { return {"S-1-5-18", "S-1-5-32-544"}; }
  std::string run_account_name() const override {
    FileStatus own;
    own.owner_sid = run_account();
    return owner_name(own);
  }

  // Owners are security identifiers: the configuration is judged by owners
  // and access lists instead (files/windows_access.h).
  bool has_numbered_owners() const override { return false; }
  std::string group_name(std::uint32_t group) const override { return std::to_string(group); }
  bool is_private_group(std::uint32_t) const override { return false; }

  // "DOMAIN\name (S-1-...)", or the identifier alone where no name is found.
  std::string owner_name(const FileStatus& status) const override {
    if (status.owner_sid.empty()) return "?";
    PSID sid = nullptr;
    const std::wstring text = wide_path(status.owner_sid);
    if (!::ConvertStringSidToSidW(text.c_str(), &sid)) return status.owner_sid;
    LocalMemory<void> kept(sid);
    wchar_t name[256], domain[256];
    DWORD name_size = 256, domain_size = 256;
    SID_NAME_USE use;
    if (!::LookupAccountSidW(nullptr, sid, name, &name_size, domain, &domain_size, &use))
      return status.owner_sid;
    std::wstring account = domain_size > 0 ? std::wstring(domain) + L"\\" + name : name;
    return to_oem(account) + " (" + status.owner_sid + ")";
  }

  bool random_bytes(unsigned char* bytes, std::size_t count) override {
    return count <= ULONG_MAX &&
           BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, bytes, static_cast<ULONG>(count),
                                            BCRYPT_USE_SYSTEM_PREFERRED_RNG));
  }

  void pause_milliseconds(int milliseconds) override {
    ::Sleep(static_cast<DWORD>(std::max(milliseconds, 0)));
  }

  void hold_termination() override {
    if (depth_++ == 0) ::AcquireSRWLockExclusive(&termination_lock);
  }
  void release_termination() override {
    if (--depth_ == 0) ::ReleaseSRWLockExclusive(&termination_lock);
  }

 private:
  int depth_ = 0;
};

}  // namespace

FileSystem& system_file_system() {
  static Win32FileSystem fs;
  return fs;
}

// Runs in the handler: no allocation, so the path is widened on the stack.
void remove_at_termination(std::intptr_t, const char* name) {
  wchar_t wide[kTerminationNameMax];
  if (::MultiByteToWideChar(CP_UTF8, 0, name, -1, wide, static_cast<int>(std::size(wide))) > 0)
    ::DeleteFileW(wide);
}

}  // namespace brivalto::platform
