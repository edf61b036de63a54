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

// A quota on the volume ran out; not every SDK names it.
#ifndef ERROR_DISK_QUOTA_EXCEEDED
#define ERROR_DISK_QUOTA_EXCEEDED 1295L
#endif

namespace brivalto::platform {

namespace {

const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A screen that another program holds open is tried again this often, this
// far apart, before the write counts as failed.
constexpr int kReplaceAttempts = 10;
constexpr DWORD kReplaceRetryMilliseconds = 100;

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

std::wstring wide_path(const std::string& path) { return to_wide(CP_OEMCP, 0, path); }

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

// The directory part of a path, with its separator or drive ("" for the
// current directory), and the last name.
std::size_t name_start(const std::wstring& path) {
  std::size_t at = path.size();
  while (at > 0 && !is_separator(path[at - 1])) --at;
  if (at == 0 && path.size() >= 2 && path[1] == L':') at = 2;  // "C:NAME"
  return at;
}

std::wstring directory_of(const std::wstring& path) { return path.substr(0, name_start(path)); }
std::wstring name_of(const std::wstring& path) { return path.substr(name_start(path)); }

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
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_USER_MAPPED_FILE:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
      return Failure::kAccessDenied;
    case ERROR_DIRECTORY:
      return Failure::kNotADirectory;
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

// Windows says "path not found" both for a missing directory and for a
// file standing where a directory should: the nearest part that exists
// tells which.
Failure missing_path_failure(const std::wstring& path) {
  std::wstring part = path;
  for (;;) {
    while (!part.empty() && is_separator(part.back())) part.pop_back();
    std::size_t at = name_start(part);
    if (at == 0 || at >= part.size()) return Failure::kNotFound;
    part.resize(at);
    DWORD attributes = ::GetFileAttributesW(queried(part).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
      return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? Failure::kNotFound : Failure::kNotADirectory;
  }
}

// Why CreateFileW could not open an existing path.
Failure open_failure(const std::wstring& path, DWORD error) {
  if (error == ERROR_PATH_NOT_FOUND) return missing_path_failure(path);
  if (error == ERROR_ACCESS_DENIED) {
    // A directory opened as a file is refused with "access denied".
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
      return Failure::kIsDirectory;
  }
  return failure_of(error);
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

// Temporary files to remove when Ctrl-C, Ctrl-Break or a closing console
// window ends the process. The handler runs on a thread of its own; the
// lock keeps it from seeing a file half made or half forgotten, and once it
// has run no new temporary file is made.
constexpr int kCleanupSlots = 8;
SRWLOCK cleanup_lock = SRWLOCK_INIT;
const wchar_t* cleanup_paths[kCleanupSlots] = {};
bool interrupted = false;

BOOL WINAPI remove_temporary_files(DWORD) {
  ::AcquireSRWLockExclusive(&cleanup_lock);
  interrupted = true;
  for (const wchar_t*& path : cleanup_paths) {
    if (path != nullptr) ::DeleteFileW(path);
    path = nullptr;
  }
  ::ReleaseSRWLockExclusive(&cleanup_lock);
  return FALSE;  // on to the default handler, which ends the process
}

// Call with the lock taken.
int remember_for_cleanup(const wchar_t* path) {
  for (int slot = 0; slot < kCleanupSlots; ++slot) {
    if (cleanup_paths[slot] == nullptr) {
      cleanup_paths[slot] = path;
      return slot;
    }
  }
  return -1;
}

void forget_for_cleanup(int slot) {
  if (slot >= 0) cleanup_paths[slot] = nullptr;
}

bool random_suffix(std::wstring& suffix) {
  unsigned char bytes[12];
  if (!BCRYPT_SUCCESS(
          ::BCryptGenRandom(nullptr, bytes, sizeof bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
    return false;
  static constexpr wchar_t kHex[] = L"0123456789abcdef";
  suffix.clear();
  for (unsigned char b : bytes) {
    suffix += kHex[b >> 4];
    suffix += kHex[b & 0x0F];
  }
  return true;
}

// Which file a path names, however it is spelled: the volume and the
// file's index on it, shared by every name and hard link of the file.
struct Identity {
  DWORD volume = 0;
  DWORD index_high = 0;
  DWORD index_low = 0;
  bool operator==(const Identity&) const = default;
};

HANDLE open_for_query(const std::wstring& path) {
  // No data access, so that no share mode of another program is in the way;
  // backup semantics, so that a directory opens too.
  return ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool identity_of(HANDLE handle, Identity& identity, DWORD* attributes = nullptr) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(handle, &info)) return false;
  identity = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
  if (attributes != nullptr) *attributes = info.dwFileAttributes;
  return true;
}

bool identity_of(const std::wstring& path, Identity& identity) {
  HANDLE handle = open_for_query(path);
  if (handle == INVALID_HANDLE_VALUE) return false;
  bool known = identity_of(handle, identity);
  ::CloseHandle(handle);
  return known;
}

bool same_name(const std::wstring& a, const std::wstring& b) {
  return a.size() <= INT_MAX && b.size() <= INT_MAX &&
         ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

std::wstring full_path(const std::wstring& path) {
  DWORD n = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return {};
  std::wstring full(n, L'\0');
  n = ::GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
  if (n == 0 || n >= full.size()) return {};
  full.resize(n);
  return full;
}

// Where a file that does not exist yet would be made: its directory, by
// identity, and its name as Windows would store it (the full path drops
// the trailing dots and blanks the file system would drop).
struct Place {
  Identity directory;
  std::wstring name;
};

bool place_of(const std::wstring& path, Place& place) {
  std::wstring full = full_path(path);
  if (full.empty()) return false;
  place.name = name_of(full);
  return !place.name.empty() && identity_of(queried(directory_of(full)), place.directory);
}

bool same_place(const std::wstring& a, const std::wstring& b) {
  Place pa, pb;
  return place_of(a, pa) && place_of(b, pb) && pa.directory == pb.directory &&
         same_name(pa.name, pb.name);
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

bool worth_retrying(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
         error == ERROR_LOCK_VIOLATION || error == ERROR_UNABLE_TO_REMOVE_REPLACED ||
         error == ERROR_USER_MAPPED_FILE;
}

// Whether a screen that another program held may be free now: an open for
// deleting, which replacing it needs, gets through.
bool looks_free(const std::wstring& path) {
  HANDLE probe = ::CreateFileW(path.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
  if (probe == INVALID_HANDLE_VALUE) {
    DWORD error = ::GetLastError();
    return error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION;
  }
  ::CloseHandle(probe);
  return true;
}

constexpr std::size_t kSuffixLength = 24;

// "." + name + "." + suffix + ".tmp", the naming of temporary screen files.
// The screen's name compares as the file system compares names, without case.
bool is_temporary_of(std::wstring_view candidate, const std::wstring& name) {
  const std::size_t length = 1 + name.size() + 1 + kSuffixLength + 4;
  if (candidate.size() != length || candidate[0] != L'.' || candidate[1 + name.size()] != L'.' ||
      candidate.substr(length - 4) != L".tmp" ||
      !same_name(std::wstring(candidate.substr(1, name.size())), name))
    return false;
  for (wchar_t c : candidate.substr(2 + name.size(), kSuffixLength))
    if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f'))) return false;
  return true;
}

// Removes the temporary files that runs of this screen killed outright left
// behind. A live run holds its temporary file open for writing, which makes
// an open that shares nothing fail; one that gets through has found a file
// nobody writes, and deletes it through that handle, so that nothing opened
// in between is deleted instead.
void remove_leftovers(const std::wstring& directory, const std::wstring& name) {
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileExW((directory + L"." + name + L".*").c_str(), FindExInfoBasic,
                                     &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return;
  const DWORD kNotAFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
  do {
    if ((found.dwFileAttributes & kNotAFile) || !is_temporary_of(found.cFileName, name)) continue;
    // The link itself, were a link put there since it was listed.
    HANDLE file =
        ::CreateFileW((directory + found.cFileName).c_str(), DELETE | FILE_READ_ATTRIBUTES, 0,
                      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) continue;
    Identity ignored;
    DWORD attributes = 0;
    if (::GetFileType(file) == FILE_TYPE_DISK && identity_of(file, ignored, &attributes) &&
        !(attributes & kNotAFile)) {
      FILE_DISPOSITION_INFO disposition = {TRUE};
      ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
    }
    ::CloseHandle(file);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

}  // namespace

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

// ReadableFile

struct ReadableFile::State {
  HANDLE handle = INVALID_HANDLE_VALUE;
  bool disk = false;
  Failure failure = Failure::kNone;
};

ReadableFile::ReadableFile() : state_(std::make_unique<State>()) {}
ReadableFile::~ReadableFile() { close(); }
Failure ReadableFile::failure() const { return state_->failure; }

bool ReadableFile::open(const std::string& path, Accept accept) {
  close();
  state_->failure = Failure::kNone;
  std::wstring wide = wide_path(path);
  // The mailer may be writing the file, or replace it, while it is read.
  HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    state_->failure = open_failure(wide, ::GetLastError());
    return false;
  }
  ::SetLastError(NO_ERROR);
  DWORD type = ::GetFileType(handle);
  if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR) {
    state_->failure = failure_of(::GetLastError());
  } else if (type == FILE_TYPE_DISK) {
    Identity ignored;
    DWORD attributes = 0;
    if (identity_of(handle, ignored, &attributes) && (attributes & FILE_ATTRIBUTE_DIRECTORY))
      state_->failure = Failure::kIsDirectory;
  } else if (accept == Accept::kRegularOnly) {
    state_->failure = Failure::kNotRegularFile;
  }
  if (state_->failure != Failure::kNone) {
    ::CloseHandle(handle);
    return false;
  }
  state_->handle = handle;
  state_->disk = type == FILE_TYPE_DISK;
  return true;
}

std::int64_t ReadableFile::size() const {
  LARGE_INTEGER size;
  if (state_->handle == INVALID_HANDLE_VALUE || !state_->disk ||
      !::GetFileSizeEx(state_->handle, &size))
    return -1;
  return size.QuadPart;
}

bool ReadableFile::seek(std::int64_t offset) {
  LARGE_INTEGER to, at;
  to.QuadPart = offset;
  return state_->handle != INVALID_HANDLE_VALUE &&
         ::SetFilePointerEx(state_->handle, to, &at, FILE_BEGIN) && at.QuadPart == offset;
}

std::int64_t ReadableFile::read(char* buffer, std::size_t n) {
  if (state_->handle == INVALID_HANDLE_VALUE) return -1;
  std::size_t done = 0;
  while (done < n) {
    DWORD chunk = static_cast<DWORD>(std::min(n - done, kIoChunk));
    DWORD got = 0;
    if (!::ReadFile(state_->handle, buffer + done, chunk, &got, nullptr)) {
      DWORD error = ::GetLastError();
      // The writer of a pipe has gone: the end of the stream.
      if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) break;
      state_->failure = failure_of(error);
      return -1;
    }
    if (got == 0) break;
    done += got;
  }
  return static_cast<std::int64_t>(done);
}

void ReadableFile::close() {
  if (state_->handle != INVALID_HANDLE_VALUE) ::CloseHandle(state_->handle);
  state_->handle = INVALID_HANDLE_VALUE;
}

// ReplacingFile

struct ReplacingFile::State {
  HANDLE handle = INVALID_HANDLE_VALUE;
  bool direct = false;
  bool failed = false;
  bool target_exists = false;
  // What the new screen's attributes will be once it has its name.
  DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;
  Failure failure = Failure::kNone;
  std::wstring temp_path;
  std::wstring target_path;
  int cleanup_slot = -1;
  std::string buffer;

  bool fail(Failure why) {
    failure = why;
    return false;
  }
  bool fail_with(DWORD error) { return fail(failure_of(error)); }
  bool flush();
  bool move_into_place();
  // Drops the new content and any temporary file.
  void discard();
};

bool ReplacingFile::State::flush() {
  if (!failed && !write_all(handle, buffer.data(), buffer.size())) {
    failed = true;
    failure = failure_of(::GetLastError());
  }
  buffer.clear();
  return !failed;
}

bool ReplacingFile::State::move_into_place() {
  for (int attempt = 1;; ++attempt) {
    DWORD error = NO_ERROR;
    if (target_exists) {
      // ReplaceFileW keeps the old screen's security and identity details;
      // its attributes are already on the new file.
      if (::ReplaceFileW(target_path.c_str(), temp_path.c_str(), nullptr, 0, nullptr, nullptr)) {
        return true;
      } else {
        error = ::GetLastError();
        // The old screen went away meanwhile, or was removed while the new
        // one kept its temporary name: what is left is a plain rename.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT ||
            error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
          target_exists = false;
          continue;
        }
      }
    } else if (::MoveFileExW(temp_path.c_str(), target_path.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return true;
    } else {
      error = ::GetLastError();
    }
    if (!worth_retrying(error) || attempt >= kReplaceAttempts) return fail_with(error);
    // Held open while the screen is busy, so that a run clearing leftovers
    // meanwhile does not take it for one (shared for deleting, as the
    // interrupt handler may). Let go only for the next try, which needs it
    // unshared: once the screen looks free, or time is up.
    HANDLE held = ::CreateFileW(temp_path.c_str(), GENERIC_READ, FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    for (;;) {
      ::Sleep(kReplaceRetryMilliseconds);
      if (attempt + 1 >= kReplaceAttempts || looks_free(target_path)) break;
      ++attempt;
    }
    if (held != INVALID_HANDLE_VALUE) ::CloseHandle(held);
  }
}

void ReplacingFile::State::discard() {
  if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  handle = INVALID_HANDLE_VALUE;
  if (!temp_path.empty()) {
    ::AcquireSRWLockExclusive(&cleanup_lock);
    ::DeleteFileW(temp_path.c_str());
    forget_for_cleanup(cleanup_slot);
    ::ReleaseSRWLockExclusive(&cleanup_lock);
  }
  cleanup_slot = -1;
  temp_path.clear();
  buffer.clear();
}

ReplacingFile::ReplacingFile() : state_(std::make_unique<State>()) {}
ReplacingFile::~ReplacingFile() { state_->discard(); }
Failure ReplacingFile::failure() const { return state_->failure; }

bool ReplacingFile::open(const std::string& path, const std::vector<std::string>& protected_paths) {
  State& s = *state_;
  s.discard();
  s.failed = false;
  s.failure = Failure::kNone;
  std::wstring target = wide_path(path);
  // An empty name or one that ends in a separator names no file.
  if (target.empty() || is_separator(target.back())) return s.fail(Failure::kNoName);

  std::vector<std::wstring> mailer_files;
  for (const std::string& other : protected_paths) mailer_files.push_back(wide_path(other));

  if (is_pipe_name(target)) {
    // Opening a pipe to look at it would take the reader's only instance.
    HANDLE pipe =
        ::CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) {
      DWORD error = ::GetLastError();
      bool no_reader = error == ERROR_FILE_NOT_FOUND || error == ERROR_PIPE_BUSY;
      return s.fail(no_reader ? Failure::kFifoWithoutReader : failure_of(error));
    }
    s.handle = pipe;
    s.direct = true;
    return true;
  }

  HANDLE query = open_for_query(target);
  if (query == INVALID_HANDLE_VALUE) {
    DWORD error = ::GetLastError();
    if (error == ERROR_PATH_NOT_FOUND) return s.fail(missing_path_failure(target));
    if (error != ERROR_FILE_NOT_FOUND) {
      // A device that answers no queries (CON) may still take writes.
      HANDLE device =
          ::CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, 0, nullptr);
      if (device != INVALID_HANDLE_VALUE && ::GetFileType(device) != FILE_TYPE_DISK) {
        s.handle = device;
        s.direct = true;
        return true;
      }
      if (device != INVALID_HANDLE_VALUE) ::CloseHandle(device);
      return s.fail_with(error);
    }
    s.target_exists = false;
  } else if (::GetFileType(query) != FILE_TYPE_DISK) {
    // Devices (NUL, a port) cannot be replaced; they are what the user wants written.
    ::CloseHandle(query);
    HANDLE device = ::CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
    if (device == INVALID_HANDLE_VALUE) return s.fail_with(::GetLastError());
    s.handle = device;
    s.direct = true;
    return true;
  } else {
    Identity identity;
    DWORD attributes = 0;
    bool known = identity_of(query, identity, &attributes);
    DWORD error = ::GetLastError();
    // A link is kept, and the file it leads to is replaced.
    DWORD own = ::GetFileAttributesW(target.c_str());
    if (known && own != INVALID_FILE_ATTRIBUTES && (own & FILE_ATTRIBUTE_REPARSE_POINT) &&
        !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      std::wstring led_to = final_path(query);
      if (!led_to.empty()) target = led_to;
    }
    ::CloseHandle(query);
    if (!known) return s.fail_with(error);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return s.fail(Failure::kIsDirectory);
    if (attributes & FILE_ATTRIBUTE_READONLY) return s.fail(Failure::kAccessDenied);
    for (const std::wstring& other : mailer_files) {
      Identity other_identity;
      if (identity_of(other, other_identity) && other_identity == identity)
        return s.fail(Failure::kMailerFile);
    }
    // What a plain open could not write is not replaced either. Another
    // program reading the screen is no reason to refuse: commit() waits
    // for it.
    HANDLE probe =
        ::CreateFileW(target.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe == INVALID_HANDLE_VALUE) {
      error = ::GetLastError();
      if (error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION)
        return s.fail_with(error);
    } else {
      ::CloseHandle(probe);
    }
    s.target_exists = true;
    // The screen keeps how it is shown; its content is new, so it is due
    // for the next backup.
    s.attributes = (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED)) |
                   FILE_ATTRIBUTE_ARCHIVE;
  }

  std::wstring directory = directory_of(target);
  std::wstring name = name_of(target);
  if (!s.target_exists) {
    DWORD attributes = ::GetFileAttributesW(queried(directory).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      DWORD error = ::GetLastError();
      return s.fail(error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND
                        ? missing_path_failure(target)
                        : failure_of(error));
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return s.fail(Failure::kNotADirectory);
    for (const std::wstring& other : mailer_files)
      if (same_place(target, other)) return s.fail(Failure::kMailerFile);
    s.attributes = FILE_ATTRIBUTE_ARCHIVE;
  }
  // "NAME:STREAM" is a stream of a file, not a screen of its own; its
  // temporary name would make a new file ".NAME".
  if (name.find(L':') != std::wstring::npos) return s.fail(Failure::kOther);

  remove_leftovers(directory, name);

  for (int attempt = 0; attempt < 16 && s.handle == INVALID_HANDLE_VALUE; ++attempt) {
    std::wstring suffix;
    if (!random_suffix(suffix)) return s.fail(Failure::kOther);
    s.temp_path = directory + L"." + name + L"." + suffix + L".tmp";
    // Made and registered under the lock, so that an interrupt either
    // finds it or comes before it exists.
    ::AcquireSRWLockExclusive(&cleanup_lock);
    HANDLE handle = INVALID_HANDLE_VALUE;
    DWORD error = ERROR_OPERATION_ABORTED;
    if (!interrupted) {
      // Shared for deleting alone, which the interrupt handler does while it
      // is open. Another run clearing leftovers opens it sharing nothing,
      // which fails as long as this handle is open.
      handle = ::CreateFileW(s.temp_path.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                             CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
      error = ::GetLastError();
    }
    if (handle != INVALID_HANDLE_VALUE) s.cleanup_slot = remember_for_cleanup(s.temp_path.c_str());
    ::ReleaseSRWLockExclusive(&cleanup_lock);
    if (handle != INVALID_HANDLE_VALUE) {
      s.handle = handle;
      break;
    }
    s.temp_path.clear();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      Failure why = failure_of(error);
      return s.fail(why == Failure::kAccessDenied ? Failure::kDirectoryAccessDenied : why);
    }
  }
  if (s.handle == INVALID_HANDLE_VALUE) return s.fail(Failure::kOther);
  s.direct = false;
  s.target_path = target;
  return true;
}

void ReplacingFile::write(std::string_view bytes) {
  State& s = *state_;
  if (s.handle == INVALID_HANDLE_VALUE || s.failed) return;
  s.buffer.append(bytes);
  if (s.buffer.size() >= (1u << 16)) s.flush();
}

bool ReplacingFile::commit() {
  State& s = *state_;
  if (s.handle == INVALID_HANDLE_VALUE) return false;
  bool ok = s.flush();
  if (ok && !s.direct) {
    FILE_BASIC_INFO basic = {};
    basic.FileAttributes = s.attributes;
    if (!::SetFileInformationByHandle(s.handle, FileBasicInfo, &basic, sizeof basic))
      ok = s.fail_with(::GetLastError());
    else if (!::FlushFileBuffers(s.handle))
      ok = s.fail_with(::GetLastError());
  }
  if (!::CloseHandle(s.handle) && ok) ok = s.fail_with(::GetLastError());
  s.handle = INVALID_HANDLE_VALUE;
  if (s.direct) return ok;
  if (ok) ok = s.move_into_place();
  if (!ok) {
    s.discard();
    return false;
  }
  ::AcquireSRWLockExclusive(&cleanup_lock);
  forget_for_cleanup(s.cleanup_slot);
  ::ReleaseSRWLockExclusive(&cleanup_lock);
  s.cleanup_slot = -1;
  s.temp_path.clear();
  return true;
}

}  // namespace brivalto::platform
