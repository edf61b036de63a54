// Win32 implementation of the platform interface.
//
// Files are handles from CreateFileW and are read and written as they are:
// there is no text mode between the tool and its files. Paths arrive as the
// bytes of the configuration, which a DOS editor wrote in the OEM code page.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// windows.h first: bcrypt.h and shellapi.h need its types.
#include <bcrypt.h>
#include <shellapi.h>

#include <algorithm>
#include <climits>
#include <string>

#include "platform/platform.h"
#include "platform/replacing_file.h"

// A quota on the volume ran out; not every SDK names it.
#ifndef ERROR_DISK_QUOTA_EXCEEDED
#define ERROR_DISK_QUOTA_EXCEEDED 1295L
#endif

namespace brivalto::platform {

namespace {

const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// One ReadFile or WriteFile moves at most this much.
constexpr std::size_t kIoChunk = std::size_t{1} << 30;

std::wstring to_wide(UINT code_page, DWORD flags, std::string_view bytes) {
  if (bytes.empty() || bytes.size() > INT_MAX) return {};
  int size = static_cast<int>(bytes.size());
  int n = ::MultiByteToWideChar(code_page, flags, bytes.data(), size, nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(code_page, flags, bytes.data(), size, wide.data(), n);
  return wide;
}

std::wstring wide_path(std::string_view path) { return to_wide(CP_OEMCP, 0, path); }

// A character the OEM code page lacks becomes '?', which no file name holds,
// rather than a look-alike that could name another file.
std::string to_oem(std::wstring_view text) {
  if (text.empty() || text.size() > INT_MAX) return {};
  int size = static_cast<int>(text.size());
  int n = ::WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, text.data(), size, nullptr, 0,
                                nullptr, nullptr);
  if (n <= 0) return {};
  std::string bytes(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, text.data(), size, bytes.data(), n, nullptr,
                        nullptr);
  return bytes;
}

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Where the last name of a path begins: after its last separator, or after
// the drive of "C:NAME".
template <typename Char>
std::size_t name_start_of(std::basic_string_view<Char> path) {
  std::size_t at = path.size();
  while (at > 0 && path[at - 1] != Char('\\') && path[at - 1] != Char('/')) --at;
  if (at == 0 && path.size() >= 2 && path[1] == Char(':')) at = 2;
  return at;
}

std::wstring directory_of(const std::wstring& path) {
  return path.substr(0, name_start_of(std::wstring_view(path)));
}

// A directory part as the API queries it: "." for the current directory,
// and no separator at the end, which some file systems refuse, except for a
// root ("\\", "C:\\").
std::wstring queried(std::wstring directory) {
  if (directory.empty()) return L".";
  while (directory.size() > 1 && is_separator(directory.back()) &&
         !is_separator(directory[directory.size() - 2]) && directory[directory.size() - 2] != L':')
    directory.pop_back();
  return directory;
}

bool is_pipe_name(const std::wstring& path) {
  if (path.size() < 9) return false;
  for (std::size_t i : {0u, 1u, 3u, 8u})
    if (!is_separator(path[i])) return false;
  if (path[2] != L'.' && path[2] != L'?') return false;
  return ::CompareStringOrdinal(path.c_str() + 4, 4, L"pipe", 4, TRUE) == CSTR_EQUAL;
}

// "\\?\" paths go to the file system as they are spelled.
bool is_verbatim(std::string_view path) {
  return path.size() >= 4 && (path[0] == '\\' || path[0] == '/') &&
         (path[1] == '\\' || path[1] == '/') && path[2] == '?' &&
         (path[3] == '\\' || path[3] == '/');
}

// Whether a last name is one Windows' names cannot take: characters it
// refuses, and "NAME:STREAM", a stream of a file rather than a file (its
// temporary name would make a new file ".NAME"). Checked here rather than
// left to the system, which under wine takes some of them.
bool is_invalid_name(std::string_view name) {
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || std::string_view("<>:\"|?*").find(c) != std::string_view::npos) return true;
  }
  return false;
}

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
    case ERROR_DIRECTORY:  // "the directory name is invalid"; a file in the path is told apart
      return Failure::kInvalidName;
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
    default:
      return Failure::kOther;
  }
}

FileFailure failed(DWORD error) { return {failure_of(error), {}}; }

// Windows says "path not found" both for a missing directory and for a
// file standing where a directory should, and "invalid directory name" for
// the latter too: the nearest part that exists tells which.
Failure missing_path_failure(const std::wstring& path, Failure otherwise) {
  std::wstring part = path;
  for (;;) {
    while (!part.empty() && is_separator(part.back())) part.pop_back();
    std::size_t at = name_start_of(std::wstring_view(part));
    if (at == 0 || at >= part.size()) return otherwise;
    part.resize(at);
    DWORD attributes = ::GetFileAttributesW(queried(part).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
      return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? otherwise : Failure::kNotADirectory;
  }
}

// Why a path could not be opened, with the part at fault.
FileFailure path_failure(const std::string& path, DWORD error) {
  Failure why = failure_of(error);
  if (error == ERROR_PATH_NOT_FOUND)
    why = missing_path_failure(wide_path(path), Failure::kNotFound);
  if (error == ERROR_DIRECTORY) why = missing_path_failure(wide_path(path), Failure::kInvalidName);
  return locate_failure(system_file_system(), why, path);
}

bool write_all(HANDLE handle, const char* data, std::size_t size) {
  while (size > 0) {
    DWORD chunk = static_cast<DWORD>(std::min(size, kIoChunk));
    DWORD written = 0;
    if (!::WriteFile(handle, data, chunk, &written, nullptr) || written == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

// A console shows UTF-16, whatever its code page. The text arrives as
// UTF-8 (see locale_uses_utf8), or as code page 437 from a caller that did
// not transcode.
//
// The two sequences the tool sends to clear the screen, ESC[2J and ESC[H,
// are done with the console functions rather than passed on: a console
// interprets escape sequences only with virtual terminal processing, which
// consoles before Windows 10 do not have and which, once switched on, stays
// on for the programs the console runs after this one.
void clear_console(HANDLE console) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!::GetConsoleScreenBufferInfo(console, &info)) return;
  DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  COORD origin = {0, 0};
  DWORD done = 0;
  ::FillConsoleOutputCharacterW(console, L' ', cells, origin, &done);
  ::FillConsoleOutputAttribute(console, info.wAttributes, cells, origin, &done);
  ::SetConsoleCursorPosition(console, origin);
}

void write_console_text(HANDLE console, std::wstring_view text) {
  while (!text.empty()) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size(), 8192));
    DWORD written = 0;
    if (!::WriteConsoleW(console, text.data(), chunk, &written, nullptr) || written == 0) return;
    text.remove_prefix(written);
  }
}

void write_console(HANDLE console, std::string_view bytes) {
  std::wstring wide = to_wide(CP_UTF8, MB_ERR_INVALID_CHARS, bytes);
  if (wide.empty() && !bytes.empty()) wide = to_wide(437, 0, bytes);
  std::wstring_view text(wide);
  constexpr std::wstring_view kClear = L"\x1b[2J";
  constexpr std::wstring_view kHome = L"\x1b[H";
  for (;;) {
    std::size_t escape = text.find(L"\x1b[");
    write_console_text(console, text.substr(0, escape));
    if (escape == std::wstring_view::npos) return;
    text.remove_prefix(escape);
    if (text.substr(0, kClear.size()) == kClear) {
      clear_console(console);
      text.remove_prefix(kClear.size());
    } else if (text.substr(0, kHome.size()) == kHome) {
      COORD origin = {0, 0};
      ::SetConsoleCursorPosition(console, origin);
      text.remove_prefix(kHome.size());
    } else {
      write_console_text(console, text.substr(0, 2));
      text.remove_prefix(2);
    }
  }
}

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

void write_standard(DWORD which, std::string_view bytes) {
  HANDLE handle = ::GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  if (is_console(handle))
    write_console(handle, bytes);
  else
    write_all(handle, bytes.data(), bytes.size());
}

// The termination handlers: Ctrl-C, Ctrl-Break or a closing console window
// end the process on a thread of their own. The lock keeps them from seeing
// a temporary file half made or half forgotten.
SRWLOCK termination_lock = SRWLOCK_INIT;

// Runs in the handler: no allocation, so the path is widened on the stack.
void delete_pending(const char* path) {
  wchar_t wide[pending_removals::kPathMax];
  int n = ::MultiByteToWideChar(CP_OEMCP, 0, path, -1, wide, static_cast<int>(std::size(wide)));
  if (n > 0) ::DeleteFileW(wide);
}

BOOL WINAPI remove_temporary_files(DWORD) {
  ::AcquireSRWLockExclusive(&termination_lock);
  pending_removals::remove_all(delete_pending);
  ::ReleaseSRWLockExclusive(&termination_lock);
  return FALSE;  // on to the default handler, which ends the process
}

HANDLE open_for_query(const std::wstring& path) {
  // No data access, so that no share mode of another program is in the way;
  // backup semantics, so that a directory opens too.
  return ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool information_of(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info) {
  return ::GetFileInformationByHandle(handle, &info) != 0;
}

FileIdentity identity_of(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber,
          (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

bool same_wide_name(std::wstring_view a, std::wstring_view b) {
  return a.size() <= INT_MAX && b.size() <= INT_MAX &&
         ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The full form of a path: ReplaceFileW finds the folder only in that form
// (under wine it cuts at the last backslash), and it drops what Windows
// drops, trailing blanks and dots.
std::wstring full_path(const std::wstring& path) {
  DWORD n = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return {};
  std::wstring full(n, L'\0');
  n = ::GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
  if (n == 0 || n >= full.size()) return {};
  full.resize(n);
  return full;
}

// The full form, or the path as it is when there is none.
std::wstring full_or_same(const std::string& path) {
  std::wstring wide = wide_path(path);
  std::wstring full = full_path(wide);
  return full.empty() ? wide : full;
}

// The path a link leads to, for writing beside the file it names.
std::wstring final_path(HANDLE handle) {
  DWORD n = ::GetFinalPathNameByHandleW(handle, nullptr, 0, FILE_NAME_NORMALIZED);
  if (n == 0) return {};
  std::wstring path(n, L'\0');
  n = ::GetFinalPathNameByHandleW(handle, path.data(), n, FILE_NAME_NORMALIZED);
  if (n == 0 || n >= path.size()) return {};
  path.resize(n);
  return path;
}

// The name Windows stores for `path`: trailing blanks and dots of the last
// name dropped, as every Win32 call does with them, so that the temporary
// file, the leftovers and the screen all go by the same name.
std::string stored_name(std::string_view path) {
  if (is_verbatim(path)) return std::string(path);
  const std::size_t start = name_start_of(path);
  std::string_view name = path.substr(start);
  if (name == "." || name == "..") return std::string(path);
  std::size_t end = path.size();
  while (end > start && (path[end - 1] == ' ' || path[end - 1] == '.')) --end;
  return std::string(path.substr(0, end));
}

// A file the tool writes: a temporary screen, claimed while its handle is
// open (shared for deleting alone), or a device or pipe.
class Win32File final : public WritableFile {
 public:
  Win32File(HANDLE handle, std::wstring path, DWORD attributes)
      : handle_(handle), path_(std::move(path)), attributes_(attributes) {}
  ~Win32File() override { (void)close(); }

  FileFailure write(std::string_view bytes) override {
    if (handle_ == INVALID_HANDLE_VALUE) return {Failure::kOther, {}};
    return write_all(handle_, bytes.data(), bytes.size()) ? FileFailure{}
                                                          : failed(::GetLastError());
  }
  FileFailure sync() override {
    if (handle_ == INVALID_HANDLE_VALUE) return {Failure::kOther, {}};
    // How the screen is to be shown once it has its name: no longer hidden.
    FILE_BASIC_INFO basic = {};
    basic.FileAttributes = attributes_;
    if (!::SetFileInformationByHandle(handle_, FileBasicInfo, &basic, sizeof basic) ||
        !::FlushFileBuffers(handle_))
      return failed(::GetLastError());
    return {};
  }
  FileFailure close() override {
    if (handle_ == INVALID_HANDLE_VALUE) return {};
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return ::CloseHandle(handle) ? FileFailure{} : failed(::GetLastError());
  }
  // Claims the closed file again while the replace waits, with read access,
  // which an open sharing nothing (the leftover rule) cannot get past; shared
  // for deleting and reading, so that the next try can let go of it.
  void claim_again() {
    if (handle_ != INVALID_HANDLE_VALUE) return;
    HANDLE handle = ::CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle != INVALID_HANDLE_VALUE) handle_ = handle;
  }

 private:
  HANDLE handle_;
  std::wstring path_;
  DWORD attributes_;
};

// A file open for reading: a regular file, or a pipe or device read as a
// stream.
class Win32ReadStream final : public ReadStream {
 public:
  Win32ReadStream(HANDLE handle, bool disk) : handle_(handle), disk_(disk) {}
  ~Win32ReadStream() override { ::CloseHandle(handle_); }
  Win32ReadStream(const Win32ReadStream&) = delete;
  Win32ReadStream& operator=(const Win32ReadStream&) = delete;

  std::int64_t size() const override {
    LARGE_INTEGER size;
    if (!disk_ || !::GetFileSizeEx(handle_, &size)) return -1;
    return size.QuadPart;
  }
  bool seek(std::int64_t offset) override {
    LARGE_INTEGER to, at;
    to.QuadPart = offset;
    return ::SetFilePointerEx(handle_, to, &at, FILE_BEGIN) && at.QuadPart == offset;
  }
  std::int64_t read(char* buffer, std::size_t n, FileFailure& failure) override {
    std::size_t done = 0;
    while (done < n) {
      DWORD chunk = static_cast<DWORD>(std::min(n - done, kIoChunk));
      DWORD got = 0;
      if (!::ReadFile(handle_, buffer + done, chunk, &got, nullptr)) {
        DWORD error = ::GetLastError();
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
  HANDLE handle_;
  bool disk_;
};

// Whether another program holds `path` so that it cannot be deleted, which
// replacing it needs.
bool held_by_another(const std::wstring& path) {
  HANDLE probe = ::CreateFileW(path.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    ::CloseHandle(probe);
    return false;
  }
  DWORD error = ::GetLastError();
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

class Win32FileSystem final : public FileSystem {
 public:
  bool is_separator(char c) const override { return c == '\\' || c == '/'; }
  std::size_t name_start(std::string_view path) const override { return name_start_of(path); }
  bool same_name(std::string_view a, std::string_view b) const override {
    return same_wide_name(wide_path(a), wide_path(b));
  }
  std::string name_as_created(std::string_view path) const override { return stored_name(path); }

  FileFailure resolve(const std::string& path, std::string& target, FileStatus& status) override {
    status = {};
    const std::wstring wide = wide_path(path);
    if (is_pipe_name(wide)) {
      // Opening a pipe to look at it would take the reader's only instance.
      target = path;
      status.kind = FileKind::kFifo;
      return {};
    }
    target = stored_name(path);
    const std::wstring stored = wide_path(target);
    HANDLE query = open_for_query(stored);
    if (query == INVALID_HANDLE_VALUE) {
      DWORD error = ::GetLastError();
      if (error == ERROR_FILE_NOT_FOUND) {
        if (is_invalid_name(target.substr(name_start_of(std::string_view(target)))))
          return {Failure::kInvalidName, {}};
        return {};
      }
      if (error == ERROR_PATH_NOT_FOUND || error == ERROR_DIRECTORY || error == ERROR_INVALID_NAME)
        return path_failure(target, error);
      // A device that answers no queries (CON) may still take writes.
      HANDLE device =
          ::CreateFileW(stored.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, 0, nullptr);
      bool is_device = device != INVALID_HANDLE_VALUE && ::GetFileType(device) != FILE_TYPE_DISK;
      if (device != INVALID_HANDLE_VALUE) ::CloseHandle(device);
      if (!is_device) return failed(error);
      status.kind = FileKind::kDevice;
      return {};
    }
    if (::GetFileType(query) != FILE_TYPE_DISK) {
      // Devices (NUL, a port) cannot be replaced; they are written.
      ::CloseHandle(query);
      status.kind = FileKind::kDevice;
      return {};
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!information_of(query, info)) {
      FileFailure why = failed(::GetLastError());
      ::CloseHandle(query);
      return why;
    }
    if (is_invalid_name(target.substr(name_start_of(std::string_view(target))))) {
      ::CloseHandle(query);
      return {Failure::kInvalidName, {}};
    }
    // A link is kept, and the file it leads to is replaced.
    DWORD own = ::GetFileAttributesW(stored.c_str());
    if (own != INVALID_FILE_ATTRIBUTES && (own & FILE_ATTRIBUTE_REPARSE_POINT) &&
        !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      std::wstring led_to = final_path(query);
      if (!led_to.empty()) target = to_oem(led_to);
    }
    ::CloseHandle(query);
    status.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::kDirectory
                                                                     : FileKind::kRegular;
    status.identity = identity_of(info);
    status.mode = info.dwFileAttributes;
    return {};
  }

  FileFailure status(const std::string& path, FileStatus& status) override {
    status = {};
    const std::wstring wide = wide_path(path);
    if (is_pipe_name(wide)) return {Failure::kOther, {}};  // not opened to be looked at
    HANDLE query = open_for_query(wide);
    if (query == INVALID_HANDLE_VALUE) {
      DWORD error = ::GetLastError();
      if (error == ERROR_FILE_NOT_FOUND) return {};
      return path_failure(path, error);
    }
    BY_HANDLE_FILE_INFORMATION info;
    // A file without an identity (a device) is like no other.
    bool known = information_of(query, info);
    DWORD error = ::GetLastError();
    bool disk = ::GetFileType(query) == FILE_TYPE_DISK;
    ::CloseHandle(query);
    if (!known) return failed(error);
    status.kind = !disk                                                ? FileKind::kDevice
                  : (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::kDirectory
                                                                       : FileKind::kRegular;
    status.identity = identity_of(info);
    status.mode = info.dwFileAttributes;
    return {};
  }

  FileFailure open_read(const std::string& path, ReadAccept accept,
                        std::unique_ptr<ReadStream>& stream) override {
    std::wstring wide = wide_path(path);
    // The mailer may be writing the file, or replace it, while it is read.
    HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      DWORD error = ::GetLastError();
      // A directory opened as a file is refused with "access denied".
      DWORD attributes = ::GetFileAttributesW(wide.c_str());
      if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
          (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return {Failure::kIsDirectory, {}};
      return path_failure(path, error);
    }
    FileFailure why;
    ::SetLastError(NO_ERROR);
    DWORD type = ::GetFileType(handle);
    if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR) {
      why = failed(::GetLastError());
    } else if (type == FILE_TYPE_DISK) {
      BY_HANDLE_FILE_INFORMATION info;
      if (information_of(handle, info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        why.why = Failure::kIsDirectory;
    } else if (accept == ReadAccept::kRegularOnly) {
      why.why = Failure::kNotRegularFile;
    }
    if (why.failed()) {
      ::CloseHandle(handle);
      return why;
    }
    stream = std::make_unique<Win32ReadStream>(handle, type == FILE_TYPE_DISK);
    return {};
  }

  FileFailure check_writable(const std::string& target, const FileStatus& status) override {
    if (status.kind != FileKind::kRegular) return {};
    if (status.mode & FILE_ATTRIBUTE_READONLY) return {Failure::kAccessDenied, {}};
    // What a plain open could not write is not replaced either. Another
    // program showing the screen is no reason to refuse: the replace waits.
    HANDLE probe = ::CreateFileW(wide_path(target).c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    if (probe == INVALID_HANDLE_VALUE) {
      DWORD error = ::GetLastError();
      if (error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION) return failed(error);
    } else {
      ::CloseHandle(probe);
    }
    return {};
  }

  bool same_place(const std::string& a, const std::string& b) override {
    // The full path drops what the file system would drop; the directories
    // compare by identity, the names without case.
    std::wstring fa = full_path(wide_path(a)), fb = full_path(wide_path(b));
    if (fa.empty() || fb.empty()) return false;
    const std::size_t na = name_start_of(std::wstring_view(fa));
    const std::size_t nb = name_start_of(std::wstring_view(fb));
    if (na == fa.size() ||
        !same_wide_name(std::wstring_view(fa).substr(na), std::wstring_view(fb).substr(nb)))
      return false;
    FileStatus da, db;
    return !status(to_oem(queried(fa.substr(0, na))), da).failed() &&
           !status(to_oem(queried(fb.substr(0, nb))), db).failed() &&
           da.kind == FileKind::kDirectory && da.identity == db.identity;
  }

  FileFailure open_direct(const std::string& target, const FileStatus& status,
                          std::unique_ptr<WritableFile>& file) override {
    const std::wstring wide = wide_path(target);
    const bool pipe = status.kind == FileKind::kFifo;
    HANDLE handle =
        ::CreateFileW(wide.c_str(), GENERIC_WRITE, pipe ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      DWORD error = ::GetLastError();
      if (pipe && (error == ERROR_FILE_NOT_FOUND || error == ERROR_PIPE_BUSY))
        return {Failure::kFifoWithoutReader, {}};
      return failed(error);
    }
    file = std::make_unique<Win32File>(handle, wide, 0);
    return {};
  }

  bool random_bytes(unsigned char* bytes, std::size_t count) override {
    return count <= ULONG_MAX &&
           BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, bytes, static_cast<ULONG>(count),
                                            BCRYPT_USE_SYSTEM_PREFERRED_RNG));
  }

  FileFailure create_claimed(const std::string& path, const FileStatus* replaced,
                             std::unique_ptr<WritableFile>& file) override {
    const std::wstring wide = wide_path(path);
    // Shared for deleting alone, which the termination handler does while it
    // is open. Another run clearing leftovers opens it sharing nothing,
    // which fails as long as this handle is open. Hidden while it is written.
    HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return failed(::GetLastError());
    // The screen keeps how it is shown; its content is new, so it is due
    // for the next backup.
    const DWORD kept =
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;
    if (replaced != nullptr) attributes |= replaced->mode & kept;
    file = std::make_unique<Win32File>(handle, full_or_same(path), attributes);
    return {};
  }

  std::vector<std::string> list(const std::string& directory) override {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileExW((wide_path(directory) + L"*").c_str(), FindExInfoBasic,
                                       &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      names.push_back(to_oem(found.cFileName));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
  }

  // A live run holds its temporary file open, which makes an open that
  // shares nothing fail; one that gets through has found a file nobody
  // writes, and deletes it through that handle, so that nothing opened in
  // between is deleted instead.
  void remove_unclaimed(const std::string& path) override {
    const DWORD kNotAFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    // The link itself, were a link put there since it was listed.
    HANDLE file = ::CreateFileW(wide_path(path).c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileType(file) == FILE_TYPE_DISK && information_of(file, info) &&
        !(info.dwFileAttributes & kNotAFile)) {
      FILE_DISPOSITION_INFO disposition = {TRUE};
      ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
    }
    ::CloseHandle(file);
  }

  void remove(const std::string& path) override { ::DeleteFileW(wide_path(path).c_str()); }

  FileFailure replace(WritableFile& file, const std::string& temporary, const std::string& target,
                      bool target_exists) override {
    // Only this file system's files come here.
    Win32File& own = static_cast<Win32File&>(file);
    const std::wstring from = full_or_same(temporary);
    const std::wstring to = full_or_same(target);
    if (target_exists) {
      // A failed ReplaceFileW may leave a file of its own behind (wine's
      // "rfXXXX.tmp"): a screen another program holds is not tried.
      if (held_by_another(to)) return {Failure::kInUse, {}};
      // ReplaceFileW opens the new file sharing nothing, so it is let go;
      // it keeps the old screen's security settings. The attributes are on
      // the new file already.
      (void)own.close();
      if (::ReplaceFileW(to.c_str(), from.c_str(), nullptr, 0, nullptr, nullptr)) return {};
      DWORD error = ::GetLastError();
      // The old screen went away meanwhile, or was removed while the new
      // one kept its temporary name: what is left is a plain rename.
      const bool gone = ::GetFileAttributesW(to.c_str()) == INVALID_FILE_ATTRIBUTES;
      if (!(gone && (error == ERROR_FILE_NOT_FOUND || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT ||
                     error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2))) {
        own.claim_again();
        return replace_failure(error, to);
      }
    }
    // Renamed while still claimed: the handle shares deleting.
    if (!::MoveFileExW(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return replace_failure(::GetLastError(), to);
    (void)own.close();
    return {};
  }

  bool busy(const std::string& path) override { return held_by_another(full_or_same(path)); }
  void pause_milliseconds(int milliseconds) override {
    ::Sleep(static_cast<DWORD>(std::max(milliseconds, 0)));
  }

  // The rename is written through (MOVEFILE_WRITE_THROUGH, and ReplaceFileW
  // on the volume's journal): Windows has no sync of a folder's names.
  void sync_directory(const std::string&) override {}

  FileKind kind(const std::string& path) override {
    DWORD attributes = ::GetFileAttributesW(wide_path(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return FileKind::kMissing;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::kDirectory : FileKind::kRegular;
  }

  std::string directory_named(const std::string& path) override {
    const std::wstring wide = wide_path(path);
    std::wstring full = full_path(queried(directory_of(wide)));
    if (full.empty()) return to_oem(directory_of(wide));
    return to_oem(queried(full));
  }

  void hold_termination() override { ::AcquireSRWLockExclusive(&termination_lock); }
  void release_termination() override { ::ReleaseSRWLockExclusive(&termination_lock); }

 private:
  // Another program holding the screen may let go: kInUse is tried again.
  static FileFailure replace_failure(DWORD error, const std::wstring& target) {
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
        error == ERROR_USER_MAPPED_FILE)
      return {Failure::kInUse, {}};
    if ((error == ERROR_ACCESS_DENIED || error == ERROR_UNABLE_TO_REMOVE_REPLACED) &&
        held_by_another(target))
      return {Failure::kInUse, {}};
    return failed(error);
  }
};

}  // namespace

FileSystem& system_file_system() {
  static Win32FileSystem fs;
  return fs;
}

void prepare_process() {
  // A drive without a disk fails the open instead of asking on the screen.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // A standard handle left stale by the parent could come back as one of
  // the run's files; it is put on the null device. A missing one (null) is
  // harmless: writes to it fail.
  for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    HANDLE handle = ::GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) continue;
    // GetFileType also knows the console handles of older Windows, which
    // are no kernel handles.
    ::SetLastError(NO_ERROR);
    if (::GetFileType(handle) != FILE_TYPE_UNKNOWN || ::GetLastError() == NO_ERROR) continue;
    HANDLE null_device =
        ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    ::SetStdHandle(which, null_device != INVALID_HANDLE_VALUE ? null_device : nullptr);
  }
  ::SetConsoleCtrlHandler(remove_temporary_files, TRUE);
}

std::vector<std::string> command_line_arguments(int argc, char** argv) {
  // The wide command line has every character the user typed; argv only
  // those of the ANSI code page, and in its bytes.
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(to_oem(wide[i]));
  ::LocalFree(wide);
  return arguments;
}

bool stdout_is_terminal() { return is_console(::GetStdHandle(STD_OUTPUT_HANDLE)); }
bool stderr_is_terminal() { return is_console(::GetStdHandle(STD_ERROR_HANDLE)); }

// A console takes Unicode whatever its code page, so text for it is handed
// over as UTF-8 and written as UTF-16. Files and pipes get the bytes as they
// are.
bool locale_uses_utf8() { return true; }

void write_stdout(std::string_view bytes) { write_standard(STD_OUTPUT_HANDLE, bytes); }
void write_stderr(std::string_view bytes) { write_standard(STD_ERROR_HANDLE, bytes); }

Date local_date_today() {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  return {static_cast<std::int16_t>(now.wYear), static_cast<std::int16_t>(now.wMonth),
          static_cast<std::int16_t>(now.wDay)};
}

}  // namespace brivalto::platform
