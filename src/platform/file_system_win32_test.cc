// The file system on Windows: its own verbs (roots, names, folders held
// against renames, devices, pipes, links and their owners), and what only
// Windows has of replacing and reading: attributes, sharing with other
// programs, the OEM code page, console events. The rules every system
// shares are in files/replacing_rules_test.cc, files/replacing_file_test.cc
// and files/readable_file_test.cc.
#include "platform/windows_preamble_win32.h"
// windows.h first: the others need its types.
#include <aclapi.h>
#include <sddl.h>
#include <winioctl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "files/link_rule.h"
#include "files/locate.h"
#include "files/readable_file.h"
#include "files/replacing_file.h"
#include "gtest/gtest.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/scoped_handle_win32.h"
#include "process_support.h"
#include "support.h"

#ifndef SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
#define SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE 0x2
#endif

namespace brivalto::platform {
namespace {

using brivalto::files::Location;
using brivalto::files::ReadableFile;
using brivalto::files::ReplacingFile;
using brivalto::testing::list_dir;
using brivalto::testing::read_file;
using brivalto::testing::replace;
using brivalto::testing::TempDir;
using brivalto::testing::write_file;

std::wstring wide(const std::string& path) { return std::filesystem::path(path).wstring(); }

DWORD attributes_of(const std::string& path) { return ::GetFileAttributesW(wide(path).c_str()); }

// A pipe `name` of 4096 bytes whose reading end accepts `file`, opened on
// it, and then reads nothing; invalid, and `file` not open, when either
// fails.
ScopedHandle served_pipe(const std::string& name, ReplacingFile& file) {
  ScopedHandle server(::CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND,
                                         PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr));
  if (!server.valid()) return server;
  std::thread connect([&] { ::ConnectNamedPipe(server.get(), nullptr); });
  const bool opened = file.open(name, {});
  // A writer of our own lets the waiting server go when the file failed.
  if (!opened)
    ScopedHandle(::CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  connect.join();
  if (!opened) server.reset();
  return server;
}

// The file's index on its volume, which a rename keeps and a new file has
// its own of.
std::uint64_t file_index(const std::string& path) {
  ScopedHandle h(::CreateFileW(wide(path).c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, 0, nullptr));
  BY_HANDLE_FILE_INFORMATION info = {};
  EXPECT_TRUE(h && ::GetFileInformationByHandle(h.get(), &info)) << path;
  return (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
}

// The folder `path`, as the walk opens it.
std::shared_ptr<Folder> folder_at(const std::string& path) {
  Location at;
  EXPECT_FALSE(files::locate(system_file_system(), path, at).failed()) << path;
  if (!at.folder || at.name.empty()) return at.folder;
  std::unique_ptr<Folder> folder;
  EXPECT_FALSE(at.folder->open_folder(at.name, folder).failed()) << path;
  return folder;
}

// The security identifier of the account the test runs as.
std::string own_sid() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  ScopedHandle kept(token);
  char buffer[256];
  DWORD size = 0;
  if (!::GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size)) return {};
  LPSTR text = nullptr;
  TOKEN_USER user;
  std::memcpy(&user, buffer, sizeof user);
  if (!::ConvertSidToStringSidA(user.User.Sid, &text)) return {};
  std::string sid = text;
  ::LocalFree(text);
  return sid;
}

// Gives `path` (the link itself) the owner `sid`; false where the system
// does not let it or does not keep it.
bool give_owner(const std::string& path, const std::string& sid) {
  ScopedHandle h(::CreateFileW(wide(path).c_str(), WRITE_OWNER | READ_CONTROL,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  PSID owner = nullptr;
  if (!h || !::ConvertStringSidToSidA(sid.c_str(), &owner)) return false;
  const bool set = ::SetSecurityInfo(h.get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, owner,
                                     nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  ::LocalFree(owner);
  if (!set) return false;
  FileStatus status;
  Location at;
  return !files::locate(system_file_system(), path, at).failed() &&
         !at.folder->status(at.name, status).failed() && status.owner_sid == sid;
}

// A symbolic link at `link`; false where none can be made: Windows wants a
// privilege or developer mode, and wine's CreateSymbolicLinkW makes nothing.
bool make_symbolic_link(const std::string& link, const std::string& target, bool folder) {
  const DWORD flags =
      SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE | (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0);
  return ::CreateSymbolicLinkW(wide(link).c_str(), wide(target).c_str(), flags) &&
         attributes_of(link) != INVALID_FILE_ATTRIBUTES;
}

// A junction at `link` to the folder `target` (a full path), as any account
// can make one in a folder it may write; false where the system makes
// none (wine does not take FSCTL_SET_REPARSE_POINT).
bool make_junction(const std::string& link, const std::string& target) {
  if (!::CreateDirectoryW(wide(link).c_str(), nullptr)) return false;
  ScopedHandle folder(::CreateFileW(wide(link).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                    nullptr));
  const std::wstring substitute = L"\\??\\" + wide(target);
  const std::wstring print = wide(target);
  const auto bytes = [](const std::wstring& text) {
    return static_cast<USHORT>(text.size() * sizeof(wchar_t));
  };
  const std::size_t names = std::size_t{bytes(substitute)} + bytes(print) + 2 * sizeof(wchar_t);
  // The reparse data: tag, length, reserved; the two names' offsets and
  // lengths; the names, each ended by a NUL.
  std::vector<char> data(16 + names, '\0');
  const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
  const USHORT header[6] = {static_cast<USHORT>(data.size() - 8),
                            0,
                            0,
                            bytes(substitute),
                            static_cast<USHORT>(bytes(substitute) + sizeof(wchar_t)),
                            bytes(print)};
  std::memcpy(data.data(), &tag, sizeof tag);
  std::memcpy(data.data() + 4, header, sizeof header);
  std::memcpy(data.data() + 16, substitute.data(), bytes(substitute));
  std::memcpy(data.data() + 16 + header[4], print.data(), bytes(print));
  DWORD ignored = 0;
  const bool made =
      folder && ::DeviceIoControl(folder.get(), FSCTL_SET_REPARSE_POINT, data.data(),
                                  static_cast<DWORD>(data.size()), nullptr, 0, &ignored, nullptr);
  folder.reset();
  if (!made) ::RemoveDirectoryW(wide(link).c_str());
  return made;
}

constexpr char kNoLinks[] =
    "no symbolic link can be made here (Windows needs a privilege or developer mode; "
    "wine's CreateSymbolicLinkW makes nothing)";

// A program that shows the screen: it holds it open for reading.
class Holder {
 public:
  Holder(const std::string& path, DWORD share)
      : handle_(::CreateFileW(wide(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0,
                              nullptr)) {
    EXPECT_TRUE(handle_.valid()) << path;
  }
  ~Holder() {
    if (releaser_.joinable()) releaser_.join();
  }
  void release_after(std::chrono::milliseconds delay) {
    releaser_ = std::thread([this, delay] {
      std::this_thread::sleep_for(delay);
      handle_.reset();
    });
  }

 private:
  ScopedHandle handle_;
  std::thread releaser_;
};

// The interrupted_win32 program on `screen`: "hold" writes it and holds its
// temporary file until it is killed, as a run killed outright
// (TerminateProcess, a power loss) is; "c" and "break" interrupt it.
std::vector<std::string> interrupted_command(const std::string& screen, const char* how) {
  std::vector<std::string> command =
      brivalto::testing::built_program_command("brivalto_interrupted_win32.exe");
  command.insert(command.end(), {screen, how});
  return command;
}

std::vector<std::string> temporaries_of_s_ans(const std::string& directory) {
  return brivalto::testing::temporaries_in(directory, "s.ans");
}

TEST(Win32FileSystem, RootsAreDrivesSharesAndTheDeviceFolders) {
  struct Case {
    std::string path;
    std::size_t root;
  };
  const Case cases[] = {
      {"C:\\bbs\\s.ans", 3},
      {"c:/bbs/s.ans", 3},
      {"C:s.ans", 2},  // the drive's current folder
      {"C:", 2},
      {"\\bbs\\s.ans", 1},  // the current drive's root
      {"/bbs/s.ans", 1},
      {"\\\\server\\share\\s.ans", 15},
      {"//server/share", 14},
      {"\\\\?\\C:\\bbs\\s.ans", 7},
      {"\\\\?\\C:", 6},
      {"\\\\.\\C:\\s.ans", 7},
      {"\\\\?\\UNC\\server\\share\\s.ans", 21},
      {"\\\\?\\Volume{1234}\\s.ans", 17},
      {"\\\\.\\NUL", 4},
      {"\\\\.\\pipe\\box", 9},
      // A pipe's name may hold backslashes: all but its last name is the root.
      {"\\\\.\\pipe\\box\\out", 13},
      {"s.ans", 0},
      {"bbs\\s.ans", 0},
      {"1:\\s.ans", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(system_file_system().root_length(c.path), c.root) << c.path;
}

TEST(Win32FileSystem, NamesAsWindowsStoresAndComparesThem) {
  FileSystem& fs = system_file_system();
  EXPECT_EQ(fs.name_as_created("s.ans. ."), "s.ans");
  EXPECT_EQ(fs.name_as_created("s.ans"), "s.ans");
  EXPECT_EQ(fs.name_as_created(" s.ans"), " s.ans");
  EXPECT_EQ(fs.name_as_created("."), ".");
  EXPECT_EQ(fs.name_as_created(".."), "..");
  EXPECT_TRUE(fs.same_name("OUT.ANS", "out.ans"));
  EXPECT_TRUE(
      fs.same_name("\x9a"
                   "bersicht",
                   "\x81"
                   "bersicht"));  // Ü and ü in the OEM code page
  EXPECT_FALSE(fs.same_name("out.ans", "out.an"));
  EXPECT_EQ(fs.name_limit(), 255u);
  EXPECT_TRUE(fs.is_separator('\\'));
  EXPECT_TRUE(fs.is_separator('/'));
  EXPECT_FALSE(fs.is_separator(':'));
}

TEST(Win32FileSystem, StatusTellsWhatIsThere) {
  TempDir dir;
  write_file(dir / "plain", "x");
  std::filesystem::create_directory(dir / "sub");
  std::shared_ptr<Folder> folder = folder_at(dir.path());
  ASSERT_TRUE(folder);
  struct Case {
    const char* name;
    Failure why;
    FileKind kind;
  };
  const Case cases[] = {
      {"plain", Failure::kNone, FileKind::kRegular},
      {"PLAIN", Failure::kNone, FileKind::kRegular},
      {"plain. ", Failure::kNone, FileKind::kRegular},
      {"sub", Failure::kNone, FileKind::kDirectory},
      {"missing", Failure::kNone, FileKind::kMissing},
      {"NUL", Failure::kNone, FileKind::kDevice},
      {"a:b", Failure::kInvalidName, FileKind::kMissing},
      {"wer?", Failure::kInvalidName, FileKind::kMissing},
      {"...", Failure::kInvalidName, FileKind::kMissing},
  };
  for (const Case& c : cases) {
    FileStatus status;
    EXPECT_EQ(folder->status(c.name, status).why, c.why) << c.name;
    EXPECT_EQ(status.kind, c.kind) << c.name;
  }
  FileStatus plain;
  ASSERT_FALSE(folder->status("plain", plain).failed());
  EXPECT_EQ(plain.identity.index, file_index(dir / "plain"));
  EXPECT_EQ(plain.attributes, attributes_of(dir / "plain"));
  std::unique_ptr<Folder> entered;
  EXPECT_EQ(folder->open_folder("plain", entered).why, Failure::kNotADirectory);
  EXPECT_EQ(folder->open_folder("missing", entered).why, Failure::kNotFound);
  ASSERT_FALSE(folder->open_folder("sub", entered).failed());
  FileStatus own, seen;
  ASSERT_FALSE(entered->own_status(own).failed());
  ASSERT_FALSE(folder->status("sub", seen).failed());
  EXPECT_EQ(own.identity, seen.identity);
  // Back up through "..", and "." stays.
  std::unique_ptr<Folder> up, here;
  ASSERT_FALSE(entered->open_folder("..", up).failed());
  ASSERT_FALSE(up->own_status(own).failed());
  FileStatus top;
  ASSERT_FALSE(folder->own_status(top).failed());
  EXPECT_EQ(own.identity, top.identity);
  ASSERT_FALSE(entered->open_folder(".", here).failed());
  ASSERT_FALSE(here->own_status(own).failed());
  EXPECT_EQ(own.identity, seen.identity);
}

// A device or pipe is written as it is; a file on a disk never is, even
// where it stands under the name a device had.
TEST(Win32FileSystem, OnlyDevicesArePassedToBeWrittenDirectly) {
  TempDir dir;
  write_file(dir / "plain", "alt");
  std::shared_ptr<Folder> folder = folder_at(dir.path());
  ASSERT_TRUE(folder);
  FileStatus device;
  device.kind = FileKind::kDevice;
  std::unique_ptr<WritableFile> file;
  EXPECT_EQ(folder->open_direct("plain", device, file).why, Failure::kChanged);
  EXPECT_EQ(read_file(dir / "plain"), "alt");
  ASSERT_FALSE(folder->open_direct("NUL", device, file).failed());
  EXPECT_FALSE(file->write("weg").failed());
  EXPECT_FALSE(file->close().failed());
}

TEST(Win32FileSystem, AnUnclassedFailureCarriesTheSystemsWords) {
  // A pipe whose reader has gone: the system's words, without the line end
  // and full stop they come with.
  const std::string name = "\\\\.\\pipe\\brivalto-gone-" + std::to_string(::GetCurrentProcessId());
  ReplacingFile file(platform::system_file_system());
  ScopedHandle server = served_pipe(name, file);
  ASSERT_TRUE(server.valid());
  server.reset();
  file.write("weg");
  EXPECT_FALSE(file.commit());
  const std::string& words = file.failure().system_text;
  EXPECT_EQ(file.failure().why, Failure::kOther);
  ASSERT_FALSE(words.empty());
  EXPECT_EQ(words.find_first_of("\r\n"), std::string::npos) << words;
  EXPECT_NE(words.back(), '.') << words;
  EXPECT_NE(words.find_first_not_of("0123456789"), std::string::npos)
      << words << ": a number alone";
}

// The names are those of the folder held, however often it is listed.
TEST(Win32FileSystem, ListsTheFolderItHoldsEachTime) {
  TempDir dir;
  write_file(dir / "eins", "1");
  std::filesystem::create_directory(dir / "zwei");
  std::shared_ptr<Folder> folder = folder_at(dir.path());
  ASSERT_TRUE(folder);
  for (int time = 1; time <= 2; ++time) {
    std::vector<std::string> names = folder->list();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "eins", "zwei"})) << "listing " << time;
  }
}

// The folder a run works in, and every folder above it, stay where they
// are while the run holds them: another program can neither rename nor
// remove them. Once the run lets go, they can be.
TEST(Win32FileSystem, HeldFoldersAndTheFoldersAboveThemCannotBeMoved) {
  TempDir dir;
  std::filesystem::create_directories(dir / "a/b/c");
  const auto moves = [&](const std::string& from) {
    const bool moved = ::MoveFileW(wide(dir / from).c_str(), wide(dir / "moved").c_str());
    if (moved) ::MoveFileW(wide(dir / "moved").c_str(), wide(dir / from).c_str());
    return moved;
  };
  {
    Location absolute;
    ASSERT_FALSE(files::locate(system_file_system(), dir / "a/b/s.ans", absolute).failed());
    for (const char* held : {"a", "a/b"}) {
      EXPECT_FALSE(moves(held)) << held << " was moved while the run held it";
      EXPECT_FALSE(::RemoveDirectoryW(wide(dir / held).c_str())) << held;
    }
  }
  {
    // A relative path: the current folder and every folder above it.
    testing::InDirectory in(dir / "a/b/c");
    Location relative;
    ASSERT_FALSE(files::locate(system_file_system(), "s.ans", relative).failed());
    for (const char* held : {"a", "a/b"})
      EXPECT_FALSE(moves(held)) << held << " was moved while the run held it";
  }
  for (const char* held : {"a/b/c", "a/b", "a"})
    EXPECT_TRUE(moves(held)) << held << " is still held after the run let it go";
}

TEST(Win32FileSystem, RemovedAtTerminationByItsFullPathWhateverItsLetters) {
  TempDir dir;
  // A folder whose name the OEM code page has no letters for: the run is
  // in it, and writes there by relative names.
  const std::wstring folder = wide(dir.path()) + L"\\\u0416\u4e2d";
  ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
  testing::InDirectory back(".");
  ASSERT_TRUE(::SetCurrentDirectoryW(folder.c_str()));
  {
    ScopedHandle made(::CreateFileW(L"s.tmp", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    ASSERT_TRUE(made.valid());
  }
  std::unique_ptr<Folder> here;
  ASSERT_FALSE(system_file_system().open_root("", here).failed());
  const std::string name = here->termination_name("s.tmp");
  remove_at_termination(here->termination_handle(), name.c_str());
  EXPECT_EQ(::GetFileAttributesW(L"s.tmp"), INVALID_FILE_ATTRIBUTES) << name;
}

// The link rule on SYSTEM, the Administrators, the run's own account and
// the target's owner, as the system reports them.
TEST(Win32FileSystem, LinksAreFollowedOnlyWhereTheirOwnerMayLead) {
  const std::string own = own_sid();
  ASSERT_FALSE(own.empty());
  const std::string other = "S-1-5-21-1-2-3-1001";
  struct Case {
    std::string link_owner;
    std::string target_owner;
    bool followed;
  };
  const Case cases[] = {
      {"S-1-5-18", other, true},      // SYSTEM
      {"S-1-5-32-544", other, true},  // Administrators
      {own, other, true},
      {other, other, true},
      {other, own, false},
      {other, "S-1-5-18", false},
      {"S-1-5-32-545", other, false},  // Users
      {"", "", false},                 // an owner that cannot be read
      {"", own, false},
  };
  for (const Case& c : cases) {
    FileStatus link, target;
    link.kind = FileKind::kLink;
    link.owner_sid = c.link_owner;
    target.owner_sid = c.target_owner;
    EXPECT_EQ(files::may_follow(system_file_system(), link, target), c.followed)
        << c.link_owner << " -> " << c.target_owner;
  }
  FileStatus status;
  status.owner_sid = own;
  const std::string named = system_file_system().owner_name(status);
  EXPECT_NE(named.find(own), std::string::npos) << named;
  EXPECT_NE(named.find('\\'), std::string::npos) << named << ": no account name";
  status.owner_sid = other;
  EXPECT_EQ(system_file_system().owner_name(status), other);
  status.owner_sid.clear();
  EXPECT_EQ(system_file_system().owner_name(status), "?");
}

TEST(Win32FileSystem, StatusTellsTheOwner) {
  TempDir dir;
  write_file(dir / "plain", "x");
  std::shared_ptr<Folder> folder = folder_at(dir.path());
  ASSERT_TRUE(folder);
  FileStatus file, own;
  ASSERT_FALSE(folder->status("plain", file).failed());
  ASSERT_FALSE(folder->own_status(own).failed());
  // What an elevated administrator makes belongs to the Administrators.
  for (const FileStatus* status : {&file, &own})
    EXPECT_TRUE(status->owner_sid == own_sid() || status->owner_sid == "S-1-5-32-544")
        << status->owner_sid;
}

TEST(Win32FileSystem, LinksAndJunctionsAreSeenAsLinksAndLeadWhereTheyPoint) {
  TempDir dir;
  std::filesystem::create_directory(dir / "real");
  write_file(dir / "real/screen.ans", "alt");
  const std::string real = dir.path() + "\\real";
  struct Case {
    const char* link;
    std::string target;  // as read back: relative, or from a drive
    bool made;
  };
  Case cases[] = {
      {"file-link", "real\\screen.ans",
       make_symbolic_link(dir / "file-link", "real\\screen.ans", false)},
      {"folder-link", real, make_symbolic_link(dir / "folder-link", real, true)},
      {"junction", real, make_junction(dir / "junction", real)},
  };
  if (std::none_of(std::begin(cases), std::end(cases), [](const Case& c) { return c.made; }))
    GTEST_SKIP() << "no link can be made here (symbolic links need a privilege or developer "
                    "mode on Windows; wine makes neither symbolic links nor junctions)";
  std::shared_ptr<Folder> folder = folder_at(dir.path());
  ASSERT_TRUE(folder);
  for (const Case& c : cases) {
    if (!c.made) {
      std::cout << c.link << " cannot be made here\n";
      continue;
    }
    FileStatus status;
    ASSERT_FALSE(folder->status(c.link, status).failed()) << c.link;
    EXPECT_EQ(status.kind, FileKind::kLink) << c.link;
    EXPECT_FALSE(status.owner_sid.empty()) << c.link;
    platform::LinkReading reading;
    ASSERT_FALSE(folder->read_link(c.link, reading).failed()) << c.link;
    const std::string& target = reading.target;
    const FileStatus& link = reading.link;
    EXPECT_EQ(target, c.target) << c.link;
    // The owner read with the target is the link's own.
    EXPECT_EQ(link.kind, FileKind::kLink) << c.link;
    EXPECT_EQ(link.owner_sid, status.owner_sid) << c.link;
    EXPECT_TRUE(link.identity == status.identity) << c.link;
    std::unique_ptr<Folder> entered;
    EXPECT_TRUE(folder->open_folder(c.link, entered).failed()) << c.link << " was entered";
    // The run's own links are followed.
    const std::string through = std::string(c.link) == "file-link"
                                    ? dir / c.link
                                    : dir / (std::string(c.link) + "/screen.ans");
    EXPECT_EQ(files::kind_at(system_file_system(), through), FileKind::kRegular) << c.link;
  }
}

// A link planted by another account, to a file that is not its own, is
// refused with both owners named; one to its own file is followed.
TEST(Win32FileSystem, AnotherAccountsLinkLeadsOnlyToItsOwnFiles) {
  TempDir dir;
  std::filesystem::create_directory(dir / "real");
  write_file(dir / "real/screen.ans", "alt");
  write_file(dir / "real/theirs.ans", "fremd");
  if (!make_symbolic_link(dir / "planted.ans", "real\\screen.ans", false) ||
      !make_symbolic_link(dir / "own.ans", "real\\theirs.ans", false))
    GTEST_SKIP() << kNoLinks;
  const std::string other = "S-1-5-32-546";  // Guests
  if (!give_owner(dir / "planted.ans", other) || !give_owner(dir / "own.ans", other) ||
      !give_owner(dir / "real/theirs.ans", other))
    GTEST_SKIP() << "a file cannot be given another owner here (Windows needs the restore "
                    "privilege; wine keeps every file the run's own)";
  ReplacingFile planted(platform::system_file_system());
  EXPECT_FALSE(planted.open(dir / "planted.ans", {}));
  EXPECT_EQ(planted.failure().why, Failure::kLinkRefused);
  EXPECT_EQ(planted.failure().target, "real\\screen.ans");
  EXPECT_NE(planted.failure().link_owner.find(other), std::string::npos);
  EXPECT_NE(planted.failure().target_owner.find(own_sid()), std::string::npos);
  EXPECT_EQ(read_file(dir / "real/screen.ans"), "alt");
  EXPECT_TRUE(replace(dir / "own.ans", "neu"));
  EXPECT_EQ(read_file(dir / "real/theirs.ans"), "neu");
}

TEST(Win32FileSystem, APipeNobodyReadsFailsAndOneWhoseReaderStopsEndsTheWrite) {
  const std::string name =
      "\\\\.\\pipe\\brivalto-stalled-" + std::to_string(::GetCurrentProcessId());
  {
    ReplacingFile file(platform::system_file_system());
    EXPECT_FALSE(file.open(name, {}));
    EXPECT_EQ(file.failure().why, Failure::kFifoWithoutReader);
  }
  // A reader that connects and then takes nothing: the pipe's buffer fills.
  ReplacingFile file(platform::system_file_system());
  ScopedHandle server = served_pipe(name, file);
  ASSERT_TRUE(server.valid());
  file.write(std::string(1 << 20, 'x'));
  EXPECT_FALSE(file.commit());
  EXPECT_EQ(file.failure().why, Failure::kReaderStalled);
}

// A reader that takes 4 KiB a second would take 1 MiB in about four
// minutes, each read well within 5 s of the one before: the screen waits
// 5 s in all, then ends as for a reader that stopped.
TEST(Win32FileSystem, APipeWhoseReaderIsSlowGetsFiveSecondsInAll) {
  const std::string name = "\\\\.\\pipe\\brivalto-slow-" + std::to_string(::GetCurrentProcessId());
  ReplacingFile file(platform::system_file_system());
  ScopedHandle server = served_pipe(name, file);
  ASSERT_TRUE(server.valid());
  std::atomic<bool> done = false;
  std::thread slow([&] {
    char buffer[4096];
    while (!done) {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      DWORD got = 0;
      DWORD available = 0;
      // Only what is there, so that the reader never blocks once the writer is gone.
      if (::PeekNamedPipe(server.get(), nullptr, 0, nullptr, &available, nullptr) && available > 0)
        ::ReadFile(server.get(), buffer, std::min<DWORD>(available, sizeof buffer), &got, nullptr);
    }
  });
  const auto start = std::chrono::steady_clock::now();
  file.write(std::string(1 << 20, 'x'));
  const bool committed = file.commit();
  const auto took = std::chrono::steady_clock::now() - start;
  done = true;
  slow.join();
  EXPECT_FALSE(committed);
  EXPECT_EQ(file.failure().why, Failure::kReaderStalled);
  EXPECT_GE(took, std::chrono::milliseconds(4900));
  EXPECT_LT(took, std::chrono::seconds(15));
}

TEST(ReplacingFileWin32, TemporaryIsHiddenExclusiveAndBesideTheScreen) {
  TempDir dir;
  write_file(dir / "s.ans", "alt");
  ReplacingFile file(platform::system_file_system());
  ASSERT_TRUE(file.open(dir / "s.ans", {}));
  std::vector<std::string> names = list_dir(dir.path());
  ASSERT_EQ(names.size(), 2u);
  ASSERT_EQ(names[1], "s.ans");
  EXPECT_TRUE(brivalto::testing::is_temporary_name(names[0], "s.ans")) << names[0];
  const std::string temp = dir / names[0];
  EXPECT_TRUE(attributes_of(temp) & FILE_ATTRIBUTE_HIDDEN);
  // Nobody else can open it while it is being written.
  ScopedHandle other(::CreateFileW(wide(temp).c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
  EXPECT_FALSE(other.valid());
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  file.write("neu");
  ASSERT_TRUE(file.commit());
  EXPECT_EQ(read_file(dir / "s.ans"), "neu");
  EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"s.ans"});
  EXPECT_FALSE(attributes_of(dir / "s.ans") & FILE_ATTRIBUTE_HIDDEN);
}

TEST(ReplacingFileWin32, ScreenKeepsItsAttributesAndArrivesAsANewFile) {
  TempDir dir;
  struct Case {
    const char* what;
    DWORD before;  // 0: no screen yet
    DWORD after;
  };
  const Case cases[] = {
      {"new screen", 0, FILE_ATTRIBUTE_ARCHIVE},
      {"plain screen", FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_ARCHIVE},
      {"hidden system screen", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM,
       FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE},
  };
  for (const Case& c : cases) {
    const std::string screen = dir / "s.ans";
    std::filesystem::remove(screen);
    std::uint64_t old_index = 0;
    if (c.before != 0) {
      write_file(screen, "alt");
      ASSERT_TRUE(::SetFileAttributesW(wide(screen).c_str(), c.before)) << c.what;
      old_index = file_index(screen);
    }
    ASSERT_TRUE(replace(screen, "neu")) << c.what;
    EXPECT_EQ(read_file(screen), "neu") << c.what;
    EXPECT_EQ(attributes_of(screen), c.after) << c.what;
    if (c.before != 0) {
      EXPECT_NE(file_index(screen), old_index) << c.what << ": written in place";
    }
    EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"s.ans"}) << c.what;
  }
}

// A mailbox program showing the screen holds it open. One that lets it be
// deleted does not stop the replace; one that does not is waited for, for
// about a second, and then reported as in use. The screen is named as a
// configuration names it, without a backslash; nothing of the tries stays
// in its folder (under wine each failed ReplaceFileW left an "rfXXXX.tmp").
TEST(ReplacingFileWin32, ScreenHeldOpenByAnotherProgram) {
  using std::chrono::milliseconds;
  struct Case {
    const char* what;
    DWORD share;
    int release_after_ms;  // -1: held through the whole commit
    bool replaced;
  };
  const DWORD read_write = FILE_SHARE_READ | FILE_SHARE_WRITE;
  const Case cases[] = {
      {"shared for deleting", read_write | FILE_SHARE_DELETE, -1, true},
      {"released while retrying", read_write, 300, true},
      {"held too long", read_write, -1, false},
      {"held for reading alone", FILE_SHARE_READ, -1, false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::filesystem::create_directory(dir / "screens");
    const std::string screen = dir / "screens/s.ans";
    write_file(screen, "alt");
    {
      testing::InDirectory in(dir.path());
      ReplacingFile file(platform::system_file_system());
      ASSERT_TRUE(file.open("screens/s.ans", {})) << c.what;
      file.write("neu");
      Holder holder(screen, c.share);
      if (c.release_after_ms >= 0) holder.release_after(milliseconds(c.release_after_ms));
      const bool committed = file.commit();
      EXPECT_EQ(committed, c.replaced) << c.what;
      if (!committed) {
        EXPECT_EQ(file.failure().why, Failure::kInUse) << c.what;
      }
    }
    EXPECT_EQ(read_file(screen), c.replaced ? "neu" : "alt") << c.what;
    EXPECT_EQ(list_dir(dir / "screens"), std::vector<std::string>{"s.ans"}) << c.what;
    EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"screens"}) << c.what;
  }
}

// Another program may remove the old screen, or make one, while the new
// one is written: the new one takes the place either way.
TEST(ReplacingFileWin32, ScreenRemovedOrMadeWhileWriting) {
  for (bool existed : {true, false}) {
    TempDir dir;
    const std::string screen = dir / "s.ans";
    if (existed) write_file(screen, "alt");
    ReplacingFile file(platform::system_file_system());
    ASSERT_TRUE(file.open(screen, {})) << existed;
    file.write("neu");
    if (existed)
      std::filesystem::remove(screen);
    else
      write_file(screen, "fremd");
    EXPECT_TRUE(file.commit()) << existed;
    EXPECT_EQ(read_file(screen), "neu") << existed;
    EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"s.ans"}) << existed;
  }
}

// A run killed outright leaves its hidden temporary file. A later run of the
// screen removes such files, but none a live run still writes, in another
// process or in this one. Which names count as a leftover's is the table
// leftover_names() in tests/support.cc, tried on both file systems in
// files/replacing_rules_test.cc.
TEST(ReplacingFileWin32, LeftoversOfKilledRunsGoAndThoseOfLiveRunsStay) {
  TempDir dir;
  const std::string screen = dir / "s.ans";
  write_file(screen, "alt");

  brivalto::testing::RunningProcess other_process(interrupted_command(screen, "hold"));
  std::vector<std::string> temporaries;
  for (int waited_ms = 0; temporaries.empty() && waited_ms < 30000; waited_ms += 10) {
    ASSERT_TRUE(other_process.running()) << "the writing process ended early";
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    temporaries = temporaries_of_s_ans(dir.path());
  }
  ASSERT_EQ(temporaries.size(), 1u) << "the writing process made no temporary file";
  const std::string of_other_process = temporaries[0];

  ReplacingFile live(platform::system_file_system());
  ASSERT_TRUE(live.open(screen, {}));
  temporaries = temporaries_of_s_ans(dir.path());
  ASSERT_EQ(temporaries.size(), 2u);
  const std::string of_live = temporaries[0] == of_other_process ? temporaries[1] : temporaries[0];

  // As a killed run leaves it: written in part, hidden, held by nobody.
  const std::string leftover =
      brivalto::testing::temporary_name("s.ans", "0123456789abcdef01234567");
  write_file(dir / leftover, "halb geschrieben");
  ASSERT_TRUE(::SetFileAttributesW(wide(dir / leftover).c_str(), FILE_ATTRIBUTE_HIDDEN));
  {
    ReplacingFile later(platform::system_file_system());
    ASSERT_TRUE(later.open(screen, {}));
    std::vector<std::string> names = list_dir(dir.path());
    EXPECT_EQ(std::count(names.begin(), names.end(), leftover), 0) << "the leftover was left";
    for (const std::string& name : {of_other_process, of_live})
      EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << "a live run's " << name;
    // Its own, the two live runs' and the screen.
    EXPECT_EQ(names.size(), 4u);
  }

  // Killed in the middle of writing, it leaves its file as it was.
  other_process.kill();
  std::vector<std::string> held = {of_other_process, of_live};
  std::sort(held.begin(), held.end());
  EXPECT_EQ(temporaries_of_s_ans(dir.path()), held);
  live.write("neu");
  ASSERT_TRUE(live.commit());
  std::vector<std::string> after_kill = temporaries_of_s_ans(dir.path());
  EXPECT_EQ(after_kill, std::vector<std::string>{of_other_process}) << "the killed run's file";

  ASSERT_TRUE(replace(screen, "neuer"));
  EXPECT_EQ(read_file(screen), "neuer");
  EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"s.ans"});
}

// A run whose screen another program holds waits for it with the new screen
// complete. A run that clears leftovers meanwhile must not take its file for
// one.
TEST(ReplacingFileWin32, RunWaitingForABusyScreenKeepsItsTemporaryFile) {
  using std::chrono::milliseconds;
  TempDir dir;
  const std::string screen = dir / "s.ans";
  write_file(screen, "alt");
  ReplacingFile waiting(platform::system_file_system());
  ASSERT_TRUE(waiting.open(screen, {}));
  waiting.write("neu");
  Holder holder(screen, FILE_SHARE_READ | FILE_SHARE_WRITE);
  holder.release_after(milliseconds(600));
  std::thread clearing([&] {
    // Well after the first try to replace, well before the screen is free.
    std::this_thread::sleep_for(milliseconds(250));
    ReplacingFile other(platform::system_file_system());
    EXPECT_TRUE(other.open(screen, {}));
  });
  EXPECT_TRUE(waiting.commit());
  clearing.join();
  EXPECT_EQ(read_file(screen), "neu");
  EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"s.ans"});
}

TEST(ReadableFileWin32, HistoryFileIsReadWhileTheMailerWritesIt) {
  TempDir dir;
  write_file(dir / "h.his", "0123456789");
  // The mailer keeps its file open for appending, sharing only reading.
  ScopedHandle mailer(::CreateFileW(wide(dir / "h.his").c_str(), FILE_APPEND_DATA, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(mailer.valid());
  ReadableFile file(platform::system_file_system());
  EXPECT_TRUE(file.open(dir / "h.his", ReadableFile::Accept::kRegularOnly));
  char buffer[16];
  EXPECT_EQ(file.read(buffer, sizeof buffer), 10);
  file.close();
}

// Config paths are bytes a DOS editor wrote: code page 437 here, as the
// OEM code page of a German or American Windows takes them.
TEST(ReadableFileWin32, PathsAreTakenInTheOemCodePage) {
  if (::GetOEMCP() != 437 && ::GetOEMCP() != 850) GTEST_SKIP() << "OEM code page " << ::GetOEMCP();
  TempDir dir;
  const std::wstring name = L"\u00dcbersicht.his";
  {
    ScopedHandle h(::CreateFileW((wide(dir.path()) + L"\\" + name).c_str(), GENERIC_WRITE, 0,
                                 nullptr, CREATE_NEW, 0, nullptr));
    ASSERT_TRUE(h.valid());
  }
  ReadableFile file(platform::system_file_system());
  EXPECT_TRUE(file.open(dir.path() + "\\\x9a"
                                     "bersicht.his",
                        ReadableFile::Accept::kRegularOnly));
}

TEST(ClockWin32, TodayIsTheLocalCalendarDate) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::time_t now = std::time(nullptr);
    std::tm local = {};
    ASSERT_EQ(::localtime_s(&local, &now), 0);
    Date today = local_date_today();
    if (std::time(nullptr) / 86400 != now / 86400) continue;  // midnight passed meanwhile
    EXPECT_EQ(today.year, local.tm_year + 1900);
    EXPECT_EQ(today.month, local.tm_mon + 1);
    EXPECT_EQ(today.day, local.tm_mday);
    return;
  }
  FAIL() << "the date changed twice while it was read";
}

// Ctrl-C and Ctrl-Break end the process; the screen being written must
// leave no temporary file behind, and the old screen stays.
TEST(Win32FileSystem, AnInterruptedRunLeavesNoTemporaryFile) {
  for (const char* event : {"c", "break"}) {
    TempDir dir;
    write_file(dir / "s.ans", "alt");
    // A console of its own without a window: the event reaches it alone.
    const brivalto::testing::ProcessResult r =
        brivalto::testing::run_program(interrupted_command(dir / "s.ans", event), {}, 30);
    ASSERT_NE(r.status, -1) << event << ": the process lived on";
    const DWORD code = static_cast<DWORD>(r.status);
    if (code == 96) {
      // Wine sends no Ctrl-Break to a console; Windows does.
      std::cout << "Ctrl-" << event << " cannot be sent here\n";
      continue;
    }
    EXPECT_TRUE(code == 0 || code == STATUS_CONTROL_C_EXIT) << event << ": exit " << code;
    EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"s.ans"}) << event;
    EXPECT_EQ(read_file(dir / "s.ans"), "alt") << event;
  }
}

}  // namespace
}  // namespace brivalto::platform
