// The platform's files on Windows: replacing beside the target, the
// mailer's files by identity, sharing with other programs, devices, pipes
// and an interrupted run.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "files/readable_file.h"
#include "files/replacing_file.h"
#include "gtest/gtest.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "process_support.h"
#include "support.h"

namespace brivalto::platform {
namespace {

using brivalto::testing::InDirectory;
using brivalto::testing::list_dir;
using brivalto::testing::read_file;
using brivalto::testing::replace;
using brivalto::testing::TempDir;
using brivalto::testing::write_file;

std::wstring wide(const std::string& path) { return std::filesystem::path(path).wstring(); }

DWORD attributes_of(const std::string& path) { return ::GetFileAttributesW(wide(path).c_str()); }

// The file's index on its volume, which a rename keeps and a new file has
// its own of.
std::uint64_t file_index(const std::string& path) {
  HANDLE h = ::CreateFileW(wide(path).c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  BY_HANDLE_FILE_INFORMATION info = {};
  bool ok = h != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(h, &info);
  if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  EXPECT_TRUE(ok) << path;
  return (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
}

// A program that shows the screen: it holds it open for reading.
class Holder {
 public:
  Holder(const std::string& path, DWORD share)
      : handle_(::CreateFileW(wide(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0,
                              nullptr)) {
    EXPECT_NE(handle_, INVALID_HANDLE_VALUE) << path;
  }
  ~Holder() {
    if (releaser_.joinable()) releaser_.join();
    release();
  }
  void release() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }
  void release_after(std::chrono::milliseconds delay) {
    releaser_ = std::thread([this, delay] {
      std::this_thread::sleep_for(delay);
      release();
    });
  }

 private:
  HANDLE handle_;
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

TEST(ReplacingFileWin32, TemporaryIsHiddenExclusiveAndBesideTheScreen) {
  TempDir dir;
  write_file(dir / "s.ans", "alt");
  ReplacingFile file;
  ASSERT_TRUE(file.open(dir / "s.ans", {}));
  std::vector<std::string> names = list_dir(dir.path());
  ASSERT_EQ(names.size(), 2u);
  ASSERT_EQ(names[1], "s.ans");
  EXPECT_TRUE(brivalto::testing::is_temporary_name(names[0], "s.ans")) << names[0];
  const std::string temp = dir / names[0];
  EXPECT_TRUE(attributes_of(temp) & FILE_ATTRIBUTE_HIDDEN);
  // Nobody else can open it while it is being written.
  HANDLE other = ::CreateFileW(wide(temp).c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(other, INVALID_HANDLE_VALUE);
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  if (other != INVALID_HANDLE_VALUE) ::CloseHandle(other);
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

// Making a link needs a privilege or developer mode on Windows; wine does
// not make one at all.
TEST(ReplacingFileWin32, SymbolicLinkIsKeptAndItsTargetReplaced) {
  TempDir dir;
  std::filesystem::create_directory(dir / "real");
  write_file(dir / "real/screen.ans", "alt");
  const std::wstring link = wide(dir / "link.ans");
  if (!::CreateSymbolicLinkW(link.c_str(), L"real\\screen.ans",
                             SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) ||
      attributes_of(dir / "link.ans") == INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << "no symbolic link can be made here";
  ASSERT_TRUE(replace(dir / "link.ans", "neu"));
  EXPECT_TRUE(attributes_of(dir / "link.ans") & FILE_ATTRIBUTE_REPARSE_POINT);
  EXPECT_EQ(read_file(dir / "real/screen.ans"), "neu");
  EXPECT_EQ(list_dir(dir / "real"), std::vector<std::string>{"screen.ans"});
  EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"link.ans", "real"}));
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
    InDirectory in(dir.path());
    ReplacingFile file;
    ASSERT_TRUE(file.open("screens/s.ans", {})) << c.what;
    file.write("neu");
    {
      Holder holder(screen, c.share);
      if (c.release_after_ms >= 0) holder.release_after(milliseconds(c.release_after_ms));
      bool committed = file.commit();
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
    ReplacingFile file;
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
// process or in this one. The names are in replacing_file_test.cc.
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

  ReplacingFile live;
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
    ReplacingFile later;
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
  ReplacingFile waiting;
  ASSERT_TRUE(waiting.open(screen, {}));
  waiting.write("neu");
  Holder holder(screen, FILE_SHARE_READ | FILE_SHARE_WRITE);
  holder.release_after(milliseconds(600));
  std::thread clearing([&] {
    // Well after the first try to replace, well before the screen is free.
    std::this_thread::sleep_for(milliseconds(250));
    ReplacingFile other;
    EXPECT_TRUE(other.open(screen, {}));
  });
  EXPECT_TRUE(waiting.commit());
  clearing.join();
  EXPECT_EQ(read_file(screen), "neu");
  EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"s.ans"});
}

TEST(ReadableFileWin32, RefusesWhatCannotBeReadAsAFile) {
  TempDir dir;
  write_file(dir / "plain", "x");
  struct Case {
    std::string path;
    ReadableFile::Accept accept;
    Failure failure;  // kNone: opens
  };
  using Accept = ReadableFile::Accept;
  const Case cases[] = {
      {dir.path(), Accept::kRegularOnly, Failure::kIsDirectory},
      {dir.path(), Accept::kAnyButDirectory, Failure::kIsDirectory},
      {dir / "none.his", Accept::kAnyButDirectory, Failure::kNotFound},
      {dir.path() + "\\none\\x.his", Accept::kAnyButDirectory, Failure::kNotFound},
      {dir.path() + "\\plain\\x.his", Accept::kAnyButDirectory, Failure::kNotADirectory},
      {"NUL", Accept::kRegularOnly, Failure::kNotRegularFile},
      {"NUL", Accept::kAnyButDirectory, Failure::kNone},
      {dir.path() + "\\PLAIN", Accept::kRegularOnly, Failure::kNone},
  };
  for (const Case& c : cases) {
    ReadableFile file;
    EXPECT_EQ(file.open(c.path, c.accept), c.failure == Failure::kNone) << c.path;
    EXPECT_EQ(file.failure().why, c.failure) << c.path;
  }
  ReadableFile null_device;
  ASSERT_TRUE(null_device.open("NUL", Accept::kAnyButDirectory));
  char buffer[8];
  EXPECT_EQ(null_device.read(buffer, sizeof buffer), 0);
  EXPECT_EQ(null_device.size(), -1);
}

TEST(ReadableFileWin32, HistoryFileIsReadWhileTheMailerWritesIt) {
  TempDir dir;
  write_file(dir / "h.his", "0123456789");
  // The mailer keeps its file open for appending, sharing only reading.
  HANDLE mailer = ::CreateFileW(wide(dir / "h.his").c_str(), FILE_APPEND_DATA, FILE_SHARE_READ,
                                nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(mailer, INVALID_HANDLE_VALUE);
  ReadableFile file;
  EXPECT_TRUE(file.open(dir / "h.his", ReadableFile::Accept::kRegularOnly));
  char buffer[16];
  EXPECT_EQ(file.read(buffer, sizeof buffer), 10);
  file.close();
  ::CloseHandle(mailer);
}

// Config paths are bytes a DOS editor wrote: code page 437 here, as the
// OEM code page of a German or American Windows takes them.
TEST(ReadableFileWin32, PathsAreTakenInTheOemCodePage) {
  if (::GetOEMCP() != 437 && ::GetOEMCP() != 850) GTEST_SKIP() << "OEM code page " << ::GetOEMCP();
  TempDir dir;
  const std::wstring name = L"\u00dcbersicht.his";
  HANDLE h = ::CreateFileW((wide(dir.path()) + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr,
                           CREATE_NEW, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ::CloseHandle(h);
  ReadableFile file;
  EXPECT_TRUE(file.open(dir.path() + "\\\x9a"
                                     "bersicht.his",
                        ReadableFile::Accept::kRegularOnly));
}

TEST(PlatformWin32, TodayIsTheLocalCalendarDate) {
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
TEST(PlatformWin32, InterruptLeavesNoTemporaryFile) {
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
