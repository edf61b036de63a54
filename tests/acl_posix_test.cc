// An ACL lets accounts and groups write that the mode does not show: each
// entry that may write counts as the account or group it names, except
// root, the run's account and its private group. Run as root and as an
// unprivileged account; the other account is nobody.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "account_runs.h"
#include "gtest/gtest.h"
#include "process_support.h"
#include "support.h"

namespace brivalto {
namespace {

using testing::account_words;
using testing::first_word;
using testing::group_words;
using testing::kOtherAccount;
using testing::ProcessResult;
using testing::RunBox;
using testing::setfacl;

const std::string kUntrusted =
    "   Grund: Die Konfiguration kann ein anderes Konto als root und dieses \x84"
    "ndern, so wird sie nicht befolgt: ";
const std::string kHint = "   Hinweis: Abhilfe: ";

// A group no run's account has as its private one.
constexpr unsigned kOtherGroup = 65534;
// A group of several accounts, as a mailbox's often is.
constexpr unsigned kSharedGroup = 100;

// Every file under `folder` with its bytes and mode, to see that a refused
// run changed nothing.
std::map<std::string, std::string> contents(const std::string& folder) {
  std::map<std::string, std::string> seen;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    struct stat st;
    const std::string path = entry.path().string();
    if (::lstat(path.c_str(), &st) != 0) continue;
    seen[path] = std::to_string(st.st_mode) + ":" +
                 (S_ISREG(st.st_mode) ? testing::read_file(path) : std::string());
  }
  return seen;
}

// The line of `text` that begins with `start`, without its line end; "" if none.
std::string line_from(const std::string& text, const std::string& start) {
  const std::size_t at = text.find(start);
  if (at == std::string::npos) return "";
  return text.substr(at, text.find("\r\n", at) - at);
}

class AclTrust : public ::testing::TestWithParam<bool> {
 public:
  void SetUp() override {
    box = std::make_unique<RunBox>(GetParam());
    if (!box->skip.empty()) GTEST_SKIP() << box->skip;
    if (std::string why = testing::acl_missing(box->home); !why.empty())
      GTEST_SKIP() << "no ACLs here: " << why;
    nobody = account_words(kOtherAccount);
    nogroup = group_words(kOtherGroup);
  }
  // A fresh mailbox of the same run.
  void fresh() { box = std::make_unique<RunBox>(GetParam()); }

  std::unique_ptr<RunBox> box;
  std::string nobody, nogroup;
};

INSTANTIATE_TEST_SUITE_P(Runs, AclTrust, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& run) {
                           return run.param ? "AsRoot" : "AsAccount";
                         });

// Each case is refused with every write another account has named at once,
// and the one command the hint gives mends it: the next run writes what a
// run without that write writes.
TEST_P(AclTrust, AnotherAccountsWriteIsRefusedAndOneMendIsEnough) {
  struct Case {
    const char* what;
    bool needs_root;  // to give the file a group the account is not in
    std::function<void(AclTrust&)> plant;
    // What may change what, after "befolgt: ", and the command after "Abhilfe: ".
    std::function<std::string(AclTrust&)> reason;
    std::function<std::string(AclTrust&)> mend;
  };
  auto acl = [](const std::vector<std::string>& arguments) {
    const std::string why = setfacl(arguments);
    ASSERT_EQ(why, "");
  };
  const std::vector<Case> cases = {
      {"an ACL entry for another account on the configuration", false,
       [&](AclTrust& t) {
         acl({"-m", "u:" + first_word(t.nobody) + ":rw", t.box->config});
       },
       [](AclTrust& t) {
         return "das Konto " + t.nobody + " durch den ACL-Eintrag user:" + first_word(t.nobody) +
                " darf die Datei " + t.box->config + " \x84ndern";
       },
       [](AclTrust& t) { return "setfacl -x u:" + first_word(t.nobody) + " " + t.box->config; }},
      {"an ACL entry for a group on the configuration", false,
       [&](AclTrust& t) {
         acl({"-m", "g:" + first_word(t.nogroup) + ":rw", t.box->config});
       },
       [](AclTrust& t) {
         return "die Gruppe " + t.nogroup +
                " durch den ACL-Eintrag group:" + first_word(t.nogroup) + " darf die Datei " +
                t.box->config + " \x84ndern";
       },
       [](AclTrust& t) { return "setfacl -x g:" + first_word(t.nogroup) + " " + t.box->config; }},
      {"a default ACL of the folder that the configuration inherits when written anew", false,
       [&](AclTrust& t) {
         acl({"-d", "-m", "u:" + first_word(t.nobody) + ":rw", t.box->home});
         std::filesystem::remove(t.box->config);
         testing::write_file(t.box->config, t.box->configuration(t.box->mailer));
         t.box->give(t.box->config);
       },
       [](AclTrust& t) {
         return "das Konto " + t.nobody + " durch den ACL-Eintrag user:" + first_word(t.nobody) +
                " darf die Datei " + t.box->config + " \x84ndern";
       },
       [](AclTrust& t) { return "setfacl -x u:" + first_word(t.nobody) + " " + t.box->config; }},
      {"an ACL entry for another account on a folder on the way", false,
       [&](AclTrust& t) {
         acl({"-m", "u:" + first_word(t.nobody) + ":rwx", t.box->home});
       },
       [](AclTrust& t) {
         return "das Konto " + t.nobody + " durch den ACL-Eintrag user:" + first_word(t.nobody) +
                " darf das Verzeichnis " + t.box->home + " \x84ndern";
       },
       [](AclTrust& t) { return "setfacl -x u:" + first_word(t.nobody) + " " + t.box->home; }},
      {"ACL entries for an account and a group, and everyone's write", false,
       [&](AclTrust& t) {
         acl({"-m", "u:" + first_word(t.nobody) + ":rw,g:" + first_word(t.nogroup) + ":rw",
              t.box->config});
         ASSERT_EQ(::chmod(t.box->config.c_str(), 0666), 0);
       },
       [](AclTrust& t) {
         return "das Konto " + t.nobody + " durch den ACL-Eintrag user:" + first_word(t.nobody) +
                ", die Gruppe " + t.nogroup +
                " durch den ACL-Eintrag group:" + first_word(t.nogroup) +
                " und jedes Konto d\x81rfen die Datei " + t.box->config + " \x84ndern";
       },
       [](AclTrust& t) {
         return "setfacl -x u:" + first_word(t.nobody) + ",g:" + first_word(t.nogroup) + " " +
                t.box->config + " && chmod o-w " + t.box->config;
       }},
      // Removing the entry sets the mask anew from the group's own entry:
      // the write of the group goes after it, or it comes back.
      {"an ACL entry for another account on a configuration its shared group may write", true,
       [&](AclTrust& t) {
         ASSERT_EQ(::chown(t.box->config.c_str(), t.box->user, kSharedGroup), 0);
         ASSERT_EQ(::chmod(t.box->config.c_str(), 0664), 0);
         acl({"-m", "u:" + first_word(t.nobody) + ":rw", t.box->config});
       },
       [](AclTrust& t) {
         return "das Konto " + t.nobody + " durch den ACL-Eintrag user:" + first_word(t.nobody) +
                " und die Gruppe " + group_words(kSharedGroup) + " d\x81rfen die Datei " +
                t.box->config + " \x84ndern";
       },
       [](AclTrust& t) {
         return "setfacl -x u:" + first_word(t.nobody) + " " + t.box->config + " && chmod g-w " +
                t.box->config;
       }},
      {"a configuration of a shared group that everyone may write", true,
       [](AclTrust& t) {
         ASSERT_EQ(::chown(t.box->config.c_str(), t.box->user, kSharedGroup), 0);
         ASSERT_EQ(::chmod(t.box->config.c_str(), 0666), 0);
       },
       [](AclTrust& t) {
         return "die Gruppe " + group_words(kSharedGroup) +
                " und jedes Konto d\x81rfen die Datei " + t.box->config + " \x84ndern";
       },
       [](AclTrust& t) { return "chmod go-w " + t.box->config; }},
      // The sticky bit of a file protects nothing of it.
      {"a configuration of a shared group with its own sticky bit that everyone may write", true,
       [](AclTrust& t) {
         ASSERT_EQ(::chown(t.box->config.c_str(), t.box->user, kSharedGroup), 0);
         ASSERT_EQ(::chmod(t.box->config.c_str(), 01666), 0);
       },
       [](AclTrust& t) {
         return "die Gruppe " + group_words(kSharedGroup) +
                " und jedes Konto d\x81rfen die Datei " + t.box->config + " \x84ndern";
       },
       [](AclTrust& t) { return "chmod go-w " + t.box->config; }},
  };
  int ran = 0;
  for (const Case& c : cases) {
    if (c.needs_root && ::geteuid() != 0) continue;
    fresh();
    const ProcessResult plain = box->run();
    ASSERT_EQ(plain.status, 0) << c.what << "\n" << plain.err;
    const std::string screens = box->take_screens();
    ASSERT_NO_FATAL_FAILURE(c.plant(*this)) << c.what;
    const auto before = contents(box->root_folder);

    const ProcessResult refused = box->run();
    EXPECT_EQ(refused.status, 1) << c.what << "\n" << refused.out << refused.err;
    EXPECT_EQ(line_from(refused.err, "   Grund: "), kUntrusted + c.reason(*this)) << c.what;
    const std::string hint = line_from(refused.err, kHint);
    EXPECT_EQ(hint, kHint + c.mend(*this)) << c.what << "\n" << refused.err;
    EXPECT_EQ(testing::list_dir(box->screens), std::vector<std::string>{}) << c.what;
    EXPECT_TRUE(contents(box->root_folder) == before) << c.what;

    // The mend, as the run's account types it.
    const ProcessResult mended = box->shell(hint.substr(std::min(hint.size(), kHint.size())));
    EXPECT_EQ(mended.status, 0) << c.what << "\n" << mended.err;
    const ProcessResult again = box->run();
    EXPECT_EQ(again.status, 0) << c.what << ": one mend was not enough\n" << again.err;
    EXPECT_EQ(again.out, plain.out) << c.what;
    EXPECT_EQ(again.err, plain.err) << c.what;
    EXPECT_TRUE(box->take_screens() == screens) << c.what << ": the screens differ";
    ++ran;
  }
  if (::geteuid() != 0)
    std::cout << "[   NOTE   ] ran " << ran << " of " << cases.size()
              << " cases: a group the account is not in needs root\n";
}

// Entries for root, for the run's account and its private group, and
// entries that cannot write, leave the run as it is without them.
TEST_P(AclTrust, EntriesOfTheRunsOwnAndEntriesWithoutWriteChangeNothing) {
  const bool private_group = testing::is_private_group(box->user, box->group);
  struct Case {
    const char* what;
    bool on_folder;  // else on the configuration
    std::string entries;
    bool applies;
  };
  const std::string run_as = std::to_string(box->user);
  const std::vector<Case> cases = {
      {"root's entry", false, "u:root:rw", true},
      {"the run's account's entry", false, "u:" + run_as + ":rw", true},
      {"the run's private group's entry", false, "g:" + std::to_string(box->group) + ":rw",
       private_group},
      {"another account's entry under a mask without write", false,
       "u:" + first_word(nobody) + ":rw,m::r", true},
      {"another account's entry to read", false, "u:" + first_word(nobody) + ":r", true},
      // Root's entry gives the mask write: the ACL is read, and the other
      // entry still cannot write.
      {"another account's entry to read beside root's to write", false,
       "u:" + first_word(nobody) + ":r,u:root:rw", true},
      {"root's entry on a folder on the way", true, "u:root:rwx", true},
      {"the run's account's entry on a folder on the way", true, "u:" + run_as + ":rwx", true},
      {"another account's entry to pass a folder on the way", true,
       "u:" + first_word(nobody) + ":rx", true},
  };
  for (const Case& c : cases) {
    if (!c.applies) {
      std::cout << "[   NOTE   ] not tried: " << c.what << " (the run's group is no private one)\n";
      continue;
    }
    fresh();
    const ProcessResult plain = box->run();
    ASSERT_EQ(plain.status, 0) << c.what << "\n" << plain.err;
    const std::string screens = box->take_screens();
    ASSERT_EQ(setfacl({"-m", c.entries, c.on_folder ? box->home : box->config}), "") << c.what;
    const ProcessResult result = box->run();
    EXPECT_EQ(result.status, 0) << c.what << "\n" << result.err;
    EXPECT_EQ(result.out, plain.out) << c.what;
    EXPECT_EQ(result.err, plain.err) << c.what;
    EXPECT_TRUE(box->take_screens() == screens) << c.what << ": the screens differ";
  }
}

}  // namespace
}  // namespace brivalto
