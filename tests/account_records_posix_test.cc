// Which group is the run's private one, as the account files say it, run
// as root and as the unprivileged account: each run sees account files of
// its own, bound over /etc/passwd, /etc/group and /etc/gshadow in a mount
// namespace of its own, so that the machine's files stay as they are.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "process_support.h"
#include "support.h"
#include "texts.h"

namespace brivalto {
namespace {

using testing::ProcessOptions;
using testing::ProcessResult;

struct AccountTexts {
  std::string passwd, group, gshadow;
  mode_t gshadow_mode = 0640;  // as the system keeps it: closed to other accounts
  // The one of "passwd", "group", "gshadow" that cannot be read: a file of
  // the kernel's that root may open and no read of succeeds (EINVAL), and
  // that other accounts may not open.
  std::string unreadable;
};

constexpr const char* kUnreadable = "/proc/self/clear_refs";

// Why no mount namespace can be made here, or "" where one can.
std::string why_no_namespace() {
  if (::geteuid() != 0) return "needs root: the account files are bound over in a mount namespace";
  for (const char* file : {"/etc/passwd", "/etc/group", "/etc/gshadow"})
    if (!testing::exists(file)) return std::string("no ") + file + " here to bind a file over";
  const int made = testing::run_in_child([] {
    if (::unshare(CLONE_NEWNS) != 0) return 1;
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 ? 0 : 2;
  });
  if (made != 0) return "no private mount namespace can be made here (unshare or mount refused)";
  return {};
}

// The tool run with `files` in place of the machine's account files.
ProcessResult run_with(const testing::TempDir& dir, const AccountTexts& files,
                       const std::vector<std::string>& arguments, const ProcessOptions& options) {
  const std::string passwd = dir / "passwd", group = dir / "group", gshadow = dir / "gshadow";
  testing::write_file(passwd, files.passwd);
  testing::write_file(group, files.group);
  testing::write_file(gshadow, files.gshadow);
  ::chmod(passwd.c_str(), 0644);
  ::chmod(group.c_str(), 0644);
  ::chmod(gshadow.c_str(), files.gshadow_mode);
  // Made here, so that the child does not make (and leave) its own copy.
  (void)testing::tool_executable(options);
  const std::string out = dir / "run.out", err = dir / "run.err";
  const int status = testing::run_in_child([&] {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return 200;
    const std::pair<std::string, std::string> binds[] = {
        {passwd, "passwd"}, {group, "group"}, {gshadow, "gshadow"}};
    for (const auto& [from, name] : binds) {
      const std::string source = name == files.unreadable ? kUnreadable : from;
      if (::mount(source.c_str(), ("/etc/" + name).c_str(), nullptr, MS_BIND, nullptr) != 0)
        return 201;
    }
    ProcessResult r = testing::run_tool(arguments, options);
    testing::write_file(out, r.out);
    testing::write_file(err, r.err);
    return r.status < 0 ? 202 : r.status;
  });
  ProcessResult result;
  result.status = status;
  if (testing::exists(out)) result.out = testing::read_file(out);
  if (testing::exists(err)) result.err = testing::read_file(err);
  return result;
}

// Accounts far past the first MiB of /etc/passwd, none of them the group's.
std::string first_mebibyte_and_more() {
  std::string lines;
  for (int i = 0; lines.size() < (3u << 19); ++i)
    lines += "filler" + std::to_string(i) + ":x:" + std::to_string(30000 + i % 20000) +
             ":30000::/nonexistent:/usr/sbin/nologin\n";
  return lines;
}

// A sysop's configuration, 0664 in its own group, in its own folder: read
// as today where the account files give that group to the sysop alone,
// refused where any record gives it to another account too.
TEST(AccountRecords, AGroupAnyRecordGivesAnotherAccountIsNotPrivate) {
  if (const std::string why = why_no_namespace(); !why.empty()) GTEST_SKIP() << why;
  if (!testing::exists(kUnreadable)) GTEST_SKIP() << "no " << kUnreadable << " here";
  unsigned test_user = 0;
  unsigned test_group = 0;
  if (!testing::brivalto_test_account(test_user, test_group))
    GTEST_SKIP() << "no account brivalto-test here (CI makes one)";
  testing::TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  if (!testing::reachable_by_others(dir.path()))
    GTEST_SKIP() << "the account cannot reach " << dir.path()
                 << ": a folder above it is closed to others (set TMPDIR elsewhere)";
  testing::Mailbox box(dir);
  const std::string others_passwd =
      "nobody:x:65534:65534:nobody:/nonexistent:/usr/sbin/nologin\n"
      "mbox:x:4321:4321::/home/mbox:/bin/sh\n";
  struct Run {
    const char* who;
    std::string name;  // of the account and its group
    uid_t user;
    gid_t group;
    bool unprivileged;
  };
  const Run runs[] = {
      {"root", "root", 0, 0, false},
      {"brivalto-test", "brivalto-test", test_user, test_group, true},
  };
  for (const Run& run : runs) {
    const std::string own = dir / ("own-" + run.name);
    std::filesystem::create_directory(own);
    ASSERT_EQ(::chown(own.c_str(), run.user, run.group), 0);
    box.configure("outbound " + own + "/out.ans\r\ninbound " + own + "/in.ans\r\n");
    const std::string config = own + "/brivalto.cfg";
    testing::write_file(config, testing::read_file(box.config));
    ASSERT_EQ(::chown(config.c_str(), run.user, run.group), 0);
    ASSERT_EQ(::chmod(config.c_str(), 0664), 0);

    const std::string user = std::to_string(run.user), group = std::to_string(run.group);
    const std::string account_line = run.name + ":x:" + user + ":" + group + "::/:/bin/sh\n";
    const std::string group_line = run.name + ":x:" + group + ":\n";
    AccountTexts plain;
    plain.passwd =
        (run.user == 0 ? "" : "root:x:0:0:root:/root:/bin/sh\n") + account_line + others_passwd;
    plain.group =
        (run.group == 0 ? "" : "root:x:0:\n") + group_line + "nogroup:x:65534:\nmbox:x:4321:\n";
    plain.gshadow = (run.group == 0 ? "" : "root:*::\n") + run.name + ":!::\nnogroup:*::\n";
    struct Case {
      const char* what;
      AccountTexts files;
      int status;
    };
    std::vector<Case> cases = {{"the account files as a system makes them", plain, 0}};
    AccountTexts files = plain;
    files.group += "fidonet:x:" + group + ":\n";
    cases.push_back({"a second group line with the number (groupadd -o)", files, 1});
    files = plain;
    files.group += group_line;
    cases.push_back({"a second group line with the number, the same", files, 0});
    files = plain;
    files.gshadow += run.name + ":!::mbox\n";
    // Closed to an unprivileged run, which goes by the others.
    cases.push_back({"a member in /etc/gshadow", files, run.unprivileged ? 0 : 1});
    files.gshadow_mode = 0644;
    cases.push_back({"a member in /etc/gshadow, which any account may read", files, 1});
    files = plain;
    files.passwd += first_mebibyte_and_more() + "lodger:x:4322:" + group + "::/:/bin/sh\n";
    cases.push_back({"an account of the group past the first MiB of /etc/passwd", files, 1});
    files = plain;
    files.passwd += first_mebibyte_and_more();
    cases.push_back({"no account of the group in a long /etc/passwd", files, 0});
    // What cannot be read whole gives no private group; an /etc/gshadow
    // that the run cannot open is gone by the others.
    for (const char* name : {"passwd", "group"}) {
      files = plain;
      files.unreadable = name;
      cases.push_back({name == std::string("group") ? "an /etc/group that cannot be read"
                                                    : "an /etc/passwd that cannot be read",
                       files, 1});
    }
    files = plain;
    files.unreadable = "gshadow";
    cases.push_back({"an /etc/gshadow that cannot be read", files, run.unprivileged ? 0 : 1});

    ProcessOptions options;
    options.unprivileged = run.unprivileged;
    options.account_user = run.user;
    options.account_group = run.group;
    for (const Case& c : cases) {
      ProcessResult r = run_with(dir, c.files, {"-c", config}, options);
      EXPECT_EQ(r.status, c.status) << run.who << ": " << c.what << "\n" << r.out << r.err;
      // The group by its name, or by its number where /etc/group tells none.
      const std::string who = c.files.unreadable == "group" ? group : run.name + " (" + group + ")";
      const std::string reason =
          std::string(text::kReasonUntrustedGroup) + who + std::string(text::kReasonUntrustedMay);
      EXPECT_EQ(r.err.find(reason) != std::string::npos, c.status == 1)
          << run.who << ": " << c.what << "\n"
          << r.err;
      if (c.status == 0) {
        EXPECT_TRUE(testing::exists(own + "/out.ans")) << run.who << ": " << c.what;
      }
      ::unlink((own + "/out.ans").c_str());
      ::unlink((own + "/in.ans").c_str());
    }
  }
}

}  // namespace
}  // namespace brivalto
