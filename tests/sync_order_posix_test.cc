// The real system calls a run makes to replace its screens, seen with
// strace: for each screen, the temporary file's data reaches the disk
// before the rename puts it in place, and the folder holding the new name
// after it. The fake file system only shows that the calls are asked for.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "process_support.h"
#include "support.h"

namespace brivalto::testing {
namespace {

// Both the path-based calls and those relative to an open folder; open and
// rename do not exist everywhere, and '?' lets strace pass over them there.
constexpr char kTraced[] =
    "trace=?open,openat,?creat,close,dup,?dup2,dup3,fcntl,fsync,fdatasync,?rename,renameat,"
    "renameat2";

// One line of strace's output: the call, its arguments as written, its result.
struct Call {
  std::string name;
  std::vector<std::string> arguments;
  long result = -1;
};

// A C string argument as strace escapes it; nullopt for anything else.
std::optional<std::string> unquoted(const std::string& argument) {
  if (argument.size() < 2 || argument.front() != '"' || argument.back() != '"') return {};
  std::string text;
  for (std::size_t i = 1; i + 1 < argument.size(); ++i) {
    char c = argument[i];
    if (c != '\\') {
      text += c;
      continue;
    }
    c = argument[++i];
    if (c == 'x') {
      text += static_cast<char>(std::stoi(argument.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else if (c >= '0' && c <= '7') {
      std::size_t digits = 1;
      while (digits < 3 && argument[i + digits] >= '0' && argument[i + digits] <= '7') ++digits;
      text += static_cast<char>(std::stoi(argument.substr(i, digits), nullptr, 8));
      i += digits - 1;
    } else {
      const std::string_view from = "ntrvf", to = "\n\t\r\v\f";
      const std::size_t at = from.find(c);
      text += at == std::string_view::npos ? c : to[at];
    }
  }
  return text;
}

// "1234  openat(AT_FDCWD, \"/x\", O_RDONLY) = 3" and the like; nullopt for
// lines that are no finished call.
std::optional<Call> parsed(const std::string& line) {
  std::size_t at = line.find_first_not_of("0123456789 ");
  const std::size_t open = line.find('(', at);
  if (at == std::string::npos || open == std::string::npos) return {};
  Call call;
  call.name = line.substr(at, open - at);
  if (call.name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos)
    return {};
  std::string argument;
  int depth = 0;
  bool quoted = false;
  for (at = open + 1; at < line.size(); ++at) {
    const char c = line[at];
    if (quoted) {
      argument += c;
      if (c == '\\') {
        argument += line[++at];
      } else if (c == '"') {
        quoted = false;
      }
      continue;
    }
    if (c == '"') quoted = true;
    if (c == '(' || c == '[' || c == '{') ++depth;
    if ((c == ')' || c == ']' || c == '}') && depth-- == 0) break;
    if (c == ',' && depth == 0) {
      call.arguments.push_back(argument);
      argument.clear();
      while (at + 1 < line.size() && line[at + 1] == ' ') ++at;
      continue;
    }
    argument += c;
  }
  if (!argument.empty()) call.arguments.push_back(argument);
  const std::size_t equals = line.find("= ", at);
  if (at >= line.size() || equals == std::string::npos) return {};  // unfinished
  call.result = std::strtol(line.c_str() + equals + 2, nullptr, 10);
  return call;
}

// `path` without "." and ".." parts and without a closing separator.
std::string normal(const std::filesystem::path& path) {
  std::string text = path.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// What the run did, replayed: which descriptor names what, each sync and
// each rename in the order they came.
struct Replay {
  struct Descriptor {
    std::string path;
    bool created = false;  // by the call that opened it
  };
  struct Sync {
    std::size_t at;
    Descriptor of;
  };
  struct Rename {
    std::size_t at;
    std::string from, to;
  };
  std::vector<Sync> syncs;
  std::vector<Rename> renames;

  Replay(const std::vector<Call>& calls, const std::string& cwd) : cwd_(cwd) {
    for (std::size_t i = 0; i < calls.size(); ++i) take(i, calls[i]);
  }

 private:
  std::string cwd_;
  std::vector<std::optional<Descriptor>> descriptors_;  // by number

  const Descriptor* find(long fd) const {
    if (fd < 0 || static_cast<std::size_t>(fd) >= descriptors_.size()) return nullptr;
    const std::optional<Descriptor>& known = descriptors_[static_cast<std::size_t>(fd)];
    return known ? &*known : nullptr;
  }

  void set(long fd, std::optional<Descriptor> what) {
    if (fd < 0) return;
    if (static_cast<std::size_t>(fd) >= descriptors_.size())
      descriptors_.resize(static_cast<std::size_t>(fd) + 1);
    descriptors_[static_cast<std::size_t>(fd)] = std::move(what);
  }

  // `name` as seen from `base`: AT_FDCWD or a folder's descriptor, or empty
  // for the path-based calls.
  std::string resolved(const std::string& base, const std::string& name) const {
    std::string from = cwd_;
    if (!base.empty() && base != "AT_FDCWD") {
      const Descriptor* folder = find(std::strtol(base.c_str(), nullptr, 10));
      from = folder != nullptr ? folder->path : "(unknown)";
    }
    const std::string path = normal(name.starts_with('/') ? name : from + "/" + name);
    // A descriptor reopened through /proc names what the one it came from does.
    for (std::string_view prefix : {"/proc/self/fd/", "/dev/fd/"}) {
      if (!path.starts_with(prefix)) continue;
      const Descriptor* named = find(std::strtol(path.c_str() + prefix.size(), nullptr, 10));
      if (named != nullptr) return named->path;
    }
    return path;
  }

  void take(std::size_t at, const Call& call) {
    const std::vector<std::string>& a = call.arguments;
    const auto text = [&](std::size_t i) { return i < a.size() ? unquoted(a[i]) : std::nullopt; };
    const auto number = [&](std::size_t i) {
      return i < a.size() ? std::strtol(a[i].c_str(), nullptr, 10) : -1L;
    };
    const std::string& name = call.name;
    if (name == "open" || name == "creat" || name == "openat") {
      const std::size_t path_at = name == "openat" ? 1 : 0;
      const std::optional<std::string> path = text(path_at);
      if (!path || call.result < 0) return;
      const bool created = name == "creat" || (path_at + 1 < a.size() &&
                                               a[path_at + 1].find("O_CREAT") != std::string::npos);
      set(call.result, Descriptor{resolved(path_at == 1 ? a[0] : "", *path), created});
    } else if (name == "close") {
      set(number(0), std::nullopt);
    } else if (name == "dup" || name == "dup2" || name == "dup3" ||
               (name == "fcntl" && a.size() > 1 && a[1].starts_with("F_DUPFD"))) {
      if (call.result < 0) return;
      const Descriptor* copied = find(number(0));
      set(call.result, copied != nullptr ? std::optional<Descriptor>(*copied) : std::nullopt);
    } else if (name == "fsync" || name == "fdatasync") {
      const Descriptor* synced = find(number(0));
      if (call.result == 0 && synced != nullptr) syncs.push_back({at, *synced});
    } else if (name == "rename" || name == "renameat" || name == "renameat2") {
      const bool relative = name != "rename";
      const std::optional<std::string> from = text(relative ? 1 : 0);
      const std::optional<std::string> to = text(relative ? 3 : 1);
      if (call.result != 0 || !from || !to) return;
      renames.push_back(
          {at, resolved(relative ? a[0] : "", *from), resolved(relative ? a[2] : "", *to)});
    }
  }
};

std::vector<Call> calls_in(const std::string& trace) {
  std::vector<Call> calls;
  std::size_t at = 0;
  while (at < trace.size()) {
    std::size_t end = trace.find('\n', at);
    if (end == std::string::npos) end = trace.size();
    if (std::optional<Call> call = parsed(trace.substr(at, end - at))) calls.push_back(*call);
    at = end + 1;
  }
  return calls;
}

// What is wrong with the order of the calls in `trace` for `screen`, run
// in `cwd`; empty when the temporary file's data is synced, then renamed
// onto the screen, then the screen's folder synced.
std::vector<std::string> order_faults(const std::string& trace, const std::string& cwd,
                                      const std::string& screen) {
  const Replay replay(calls_in(trace), cwd);
  const std::filesystem::path target(normal(screen));
  const std::string folder = target.parent_path().string();
  // The rename that put the screen in place, from its temporary name.
  std::optional<Replay::Rename> rename;
  for (const Replay::Rename& r : replay.renames)
    if (r.to == target.string()) rename = r;
  if (!rename) return {"no rename onto the screen"};
  std::vector<std::string> faults;
  const std::filesystem::path from(rename->from);
  if (from.parent_path().string() != folder ||
      !is_temporary_name(from.filename().string(), target.filename().string()))
    faults.push_back("renamed from " + rename->from + ", no temporary name beside it");
  // Through the descriptor that created the temporary file.
  bool data_synced = false;
  for (const Replay::Sync& sync : replay.syncs)
    data_synced |= sync.at < rename->at && sync.of.created && sync.of.path == rename->from;
  if (!data_synced) faults.push_back("the temporary file's data is not synced before the rename");
  bool folder_synced = false;
  for (const Replay::Sync& sync : replay.syncs)
    folder_synced |= sync.at > rename->at && sync.of.path == folder;
  if (!folder_synced) faults.push_back("the folder is not synced after the rename");
  return faults;
}

TEST(SyncOrder, EachScreenIsSyncedThenRenamedThenItsFolderSynced) {
  const std::string strace = testing::on_path("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed";
  if (tool_command().size() != 1)
    GTEST_SKIP() << "the tool runs behind an emulator, whose own calls strace would see";
  ProcessResult probe = run_program({strace, "-f", "-o", "/dev/null", "-e", kTraced, "true"});
  if (probe.status != 0)
    GTEST_SKIP() << "strace cannot trace here (ptrace not permitted?): " << probe.err;

  TempDir dir;
  TempDir traces;
  Mailbox box(dir);
  // Each screen in a folder of its own, so that a folder's sync belongs to
  // one screen.
  std::filesystem::create_directory(dir / "aus");
  std::filesystem::create_directory(dir / "ein");
  box.outbound_screen = dir / "aus/out.ans";
  box.inbound_screen = dir / "ein/in.ans";
  box.configure();
  const std::string trace = traces / "trace";
  ProcessOptions options;
  // A sanitized build's leak check cannot run under ptrace.
  options.environment.push_back({"ASAN_OPTIONS", "detect_leaks=0"});
  options.cwd = dir.path();
  std::vector<std::string> command = {strace, "-f",  "-qq", "-s",   "4096",
                                      "-o",   trace, "-e",  kTraced};
  for (const std::string& word : tool_command()) command.push_back(word);
  command.insert(command.end(), {"-c", box.config});
  ProcessResult run = run_program(command, options);
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_TRUE(exists(box.outbound_screen) && exists(box.inbound_screen));

  const std::string text = read_file(trace);
  for (const std::string& screen : {box.outbound_screen, box.inbound_screen})
    EXPECT_EQ(order_faults(text, dir.path(), screen), std::vector<std::string>{})
        << screen << "; the calls traced:\n"
        << text;
}

// The same judgement on traces written by hand: the calls of a run that
// works by path and of one that works relative to an open folder, and
// each of them with one step missing or out of place.
TEST(SyncOrder, JudgesCallsByPathAndRelativeToAFolderAlike) {
  const std::string tmp = ".out.ans.0123456789abcdef01234567.tmp";
  const std::string by_path_create =
      "7 openat(AT_FDCWD, \"/m/s/\", O_RDONLY|O_NONBLOCK|O_CLOEXEC|O_DIRECTORY) = 4\n"
      "7 close(4) = 0\n"
      "7 openat(AT_FDCWD, \"/m/s/" +
      tmp + "\", O_WRONLY|O_CREAT|O_EXCL|O_NOFOLLOW, 0666) = 4\n";
  const std::string by_path_rename = "7 rename(\"/m/s/" + tmp + "\", \"/m/s/out.ans\") = 0\n";
  const std::string by_path_folder_sync =
      "7 openat(AT_FDCWD, \"/m/s/\", O_RDONLY|O_CLOEXEC|O_DIRECTORY) = 3\n"
      "7 fsync(3) = 0\n"
      "7 close(3) = 0\n";
  const std::string at_folder_create =
      "8 openat(AT_FDCWD, \"s\", O_RDONLY|O_CLOEXEC|O_PATH|O_DIRECTORY) = 5\n"
      "8 openat(5, \"" +
      tmp + "\", O_WRONLY|O_CREAT|O_EXCL|O_NOFOLLOW|O_CLOEXEC, 0666) = 6\n";
  const std::string at_folder_rename =
      "8 renameat2(5, \"" + tmp + "\", 5, \"out.ans\", RENAME_NOREPLACE) = 0\n";
  struct Case {
    const char* what;
    std::string trace;
    std::vector<std::string> faults;
  };
  const std::string no_data_sync = "the temporary file's data is not synced before the rename";
  const std::string no_folder_sync = "the folder is not synced after the rename";
  const Case cases[] = {
      {"by path", by_path_create + "7 fsync(4) = 0\n" + by_path_rename + by_path_folder_sync, {}},
      {"by path, data synced after the rename",
       by_path_create + by_path_rename + "7 fsync(4) = 0\n" + by_path_folder_sync,
       {no_data_sync}},
      {"by path, folder synced before the rename",
       by_path_create + "7 fsync(4) = 0\n" + by_path_folder_sync + by_path_rename,
       {no_folder_sync}},
      {"by path, a failed sync",
       by_path_create + "7 fsync(4) = -1 EIO (Input/output error)\n" + by_path_rename +
           by_path_folder_sync,
       {no_data_sync}},
      {"by path, another file synced on the temporary file's number once it is closed",
       by_path_create +
           "7 close(4) = 0\n"
           "7 openat(AT_FDCWD, \"/m/s/other\", O_WRONLY|O_CREAT, 0666) = 4\n"
           "7 fsync(4) = 0\n" +
           by_path_rename + by_path_folder_sync,
       {no_data_sync}},
      {"relative to a folder, reopened to sync it",
       at_folder_create + "8 fdatasync(6) = 0\n" + at_folder_rename +
           "8 close(6) = 0\n"
           "8 openat(5, \".\", O_RDONLY|O_DIRECTORY|O_CLOEXEC) = 6\n"
           "8 fsync(6) = 0\n",
       {}},
      {"relative to a folder, synced through /proc",
       at_folder_create + "8 fsync(6) = 0\n" + at_folder_rename +
           "8 openat(AT_FDCWD, \"/proc/self/fd/5\", O_RDONLY|O_DIRECTORY) = 7\n"
           "8 fsync(7) = 0\n",
       {}},
      {"relative to a folder, its descriptor synced",
       "8 openat(AT_FDCWD, \"/m/s\", O_RDONLY|O_DIRECTORY) = 5\n"
       "8 openat(5, \"" +
           tmp +
           "\", O_WRONLY|O_CREAT|O_EXCL, 0600) = 6\n"
           "8 fsync(6) = 0\n"
           "8 renameat(5, \"" +
           tmp +
           "\", 5, \"out.ans\") = 0\n"
           "8 fsync(5) = 0\n",
       {}},
      {"relative to a folder, the folder not synced",
       at_folder_create + "8 fsync(6) = 0\n" + at_folder_rename + "8 close(6) = 0\n",
       {no_folder_sync}},
      {"relative to a folder, the data not synced",
       at_folder_create + at_folder_rename + "8 fsync(5) = 0\n",
       {no_data_sync}},
      {"nothing renamed", by_path_create + "7 fsync(4) = 0\n", {"no rename onto the screen"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(order_faults(c.trace, "/m", "/m/s/out.ans"), c.faults) << c.what << ":\n" << c.trace;
}

}  // namespace
}  // namespace brivalto::testing
