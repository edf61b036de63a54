// A further name of a file or a link, found in a folder that another
// account may change (its group, an ACL entry, everyone by a sticky
// folder), may be that account's work, whoever owns the file and the
// folder: the run does not read such a history or configuration, nor
// follow such a link. The names are made here with link(2) and linkat(2),
// whatever fs.protected_hardlinks says. Run as root and as an unprivileged
// account, whose private file stands for root's secret.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "account_runs.h"
#include "gtest/gtest.h"
#include "process_support.h"
#include "support.h"

namespace brivalto {
namespace {

using testing::account_words;
using testing::group_words;
using testing::kOtherAccount;
using testing::ProcessResult;
using testing::RunBox;

const std::string kSecret = "geheim";
constexpr unsigned kSharedGroup = 100;

// Folders that another account may change, as the kernel lets it.
enum class Open { kGroup, kAcl, kSticky };

// Which file the further name stands for.
enum class Role { kHistory, kConfiguration, kScreen };

class SecondName : public ::testing::TestWithParam<bool> {
 public:
  void SetUp() override {
    box = std::make_unique<RunBox>(GetParam());
    if (!box->skip.empty()) GTEST_SKIP() << box->skip;
    acl_missing = testing::acl_missing(box->home);
    fresh();
  }
  void fresh() {
    box = std::make_unique<RunBox>(GetParam());
    owner = account_words(box->user);
    secret = box->root_folder + "/secret";
    std::filesystem::create_directory(secret);
    ::chmod(secret.c_str(), 0700);
    box->give(secret);
    key = secret + "/key";
    testing::write_file(key, kSecret);
    ::chmod(key.c_str(), 0600);
    box->give(key);
  }
  // A folder `name` of the run's account that another may change as `open` says.
  std::string folder(const std::string& name, Open open) {
    const std::string path = box->root_folder + "/" + name;
    std::filesystem::create_directory(path);
    box->give(path);
    switch (open) {
      case Open::kGroup:
        EXPECT_EQ(::chown(path.c_str(), box->user, kSharedGroup), 0);
        EXPECT_EQ(::chmod(path.c_str(), 02775), 0);
        break;
      case Open::kAcl:
        EXPECT_EQ(::chmod(path.c_str(), 0755), 0);
        EXPECT_EQ(testing::setfacl({"-m", "u:" + std::to_string(kOtherAccount) + ":rwx", path}),
                  "");
        break;
      case Open::kSticky:
        EXPECT_EQ(::chmod(path.c_str(), 01777), 0);
        break;
    }
    return path;
  }
  // Who besides the owner may change such a folder, as a reason names it.
  static std::string writers(Open open) {
    switch (open) {
      case Open::kGroup:
        return "die Gruppe " + group_words(kSharedGroup);
      case Open::kAcl:
        return "das Konto " + account_words(kOtherAccount) +
               " durch den ACL-Eintrag user:" + testing::first_word(account_words(kOtherAccount));
      case Open::kSticky:
        return "jedes Konto";
    }
    return "";
  }

  std::unique_ptr<RunBox> box;
  std::string acl_missing, owner, secret, key;
};

INSTANTIATE_TEST_SUITE_P(Runs, SecondName, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& run) {
                           return run.param ? "AsRoot" : "AsAccount";
                         });

TEST_P(SecondName, InAFolderAnotherAccountMayChangeItIsRefusedAndTheSecretStaysUnread) {
  const std::string reason =
      "   Grund: Die Datei hat einen weiteren Namen, den ihr jeder gegeben haben kann, der "
      "dieses Verzeichnis \x84ndern darf; so wird sie nicht gelesen: ";
  int ran = 0;
  for (const Open open : {Open::kGroup, Open::kAcl, Open::kSticky}) {
    if (open == Open::kGroup && ::geteuid() != 0) continue;  // a group the account is not in
    if (open == Open::kAcl && !acl_missing.empty()) continue;
    for (const Role role : {Role::kHistory, Role::kConfiguration, Role::kScreen}) {
      fresh();
      const std::string what = "folder kind " + std::to_string(static_cast<int>(open)) + ", role " +
                               std::to_string(static_cast<int>(role));
      const std::string open_folder = folder("open", open);
      std::vector<std::string> arguments = {"-c", box->config};
      std::string expected;
      int status = 3;
      switch (role) {
        case Role::kHistory: {
          const std::string history = open_folder + "/outbound.his";
          ASSERT_EQ(::link(key.c_str(), history.c_str()), 0) << what;
          testing::write_file(open_folder + "/inbound.his", encode_calls(testing::sample_calls(3)));
          box->give(open_folder + "/inbound.his");
          testing::write_file(box->config, box->configuration(open_folder + "/"));
          expected = reason + history + " (Datei: " + owner + ", Verzeichnis: " + owner +
                     ", \x84ndern darf es auch " + writers(open) + ")\r\n";
          break;
        }
        case Role::kConfiguration: {
          const std::string config = open_folder + "/brivalto.cfg";
          ASSERT_EQ(::link(key.c_str(), config.c_str()), 0) << what;
          arguments = {"-c", config};
          status = 1;
          expected = reason + config + " (Datei: " + owner + ", Verzeichnis: " + owner +
                     ", \x84ndern darf es auch " + writers(open) + ")\r\n";
          break;
        }
        case Role::kScreen: {
          // The account's own link to its secret, given a second name as the screen.
          const std::string link = secret + "/link";
          ASSERT_EQ(::symlink(key.c_str(), link.c_str()), 0) << what;
          box->give(link);
          const std::string screen = open_folder + "/out.ans";
          ASSERT_EQ(::linkat(AT_FDCWD, link.c_str(), AT_FDCWD, screen.c_str(), 0), 0) << what;
          testing::write_file(box->config,
                              box->configuration(box->mailer)
                                  .replace(box->configuration(box->mailer).find(box->out),
                                           box->out.size(), screen));
          expected =
              "   Grund: Einem symbolischen Link wird nicht gefolgt, er geh\x94"
              "rt weder root noch diesem Konto noch dem Besitzer seines Ziels: " +
              screen + " -> " + key + " (Link mit weiterem Namen in einem Verzeichnis, das auch " +
              writers(open) + " \x84ndern darf, Ziel: " + owner + ")\r\n";
          break;
        }
      }
      const ProcessResult result = box->run(arguments, box->root_folder);
      EXPECT_EQ(result.status, status) << what << "\n" << result.out << result.err;
      EXPECT_NE(result.err.find(expected), std::string::npos)
          << what << "\nwanted: " << expected << "\n   got: " << result.err;
      EXPECT_EQ(result.out.find(kSecret), std::string::npos) << what;
      EXPECT_EQ(result.err.find(kSecret), std::string::npos) << what;
      EXPECT_EQ(testing::list_dir(box->screens), std::vector<std::string>{}) << what;
      EXPECT_EQ(testing::read_file(key), kSecret) << what;
      struct stat st;
      ASSERT_EQ(::stat(key.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0600u) << what;
      ++ran;
    }
  }
  if (!acl_missing.empty()) std::cout << "[   NOTE   ] no ACL cases: " << acl_missing << "\n";
  if (::geteuid() != 0)
    std::cout << "[   NOTE   ] no group folder: a group the account is not in needs root\n";
  EXPECT_GT(ran, 0);
}

// Where only the owner (and root) may change the folder, a further name is
// the owner's own doing: read and followed as today.
TEST_P(SecondName, InAFolderOnlyItsOwnerMayChangeItIsRead) {
  for (const Role role : {Role::kHistory, Role::kConfiguration, Role::kScreen}) {
    fresh();
    const std::string what = "role " + std::to_string(static_cast<int>(role));
    const ProcessResult plain = box->run();
    ASSERT_EQ(plain.status, 0) << what << "\n" << plain.err;
    const std::string screens = box->take_screens();
    switch (role) {
      case Role::kHistory:
        ASSERT_EQ(
            ::link((box->mailer + "outbound.his").c_str(), (box->mailer + "again.his").c_str()), 0);
        break;
      case Role::kConfiguration:
        ASSERT_EQ(::link(box->config.c_str(), (box->home + "/again.cfg").c_str()), 0);
        break;
      case Role::kScreen: {
        // The account's own link to a screen of its own, with a second name.
        const std::string link = secret + "/screen-link";
        ASSERT_EQ(::symlink((box->screens + "/real.ans").c_str(), link.c_str()), 0);
        box->give(link);
        ASSERT_EQ(::linkat(AT_FDCWD, link.c_str(), AT_FDCWD, box->out.c_str(), 0), 0);
        break;
      }
    }
    const ProcessResult result = box->run();
    EXPECT_EQ(result.status, 0) << what << "\n" << result.err;
    EXPECT_EQ(result.out, plain.out) << what;
    EXPECT_EQ(result.err, plain.err) << what;
    if (role == Role::kScreen) {
      struct stat st;
      ASSERT_EQ(::lstat(box->out.c_str(), &st), 0);
      EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced, not followed";
    }
    EXPECT_TRUE(box->take_screens() == screens) << what << ": the screens differ";
  }
}

}  // namespace
}  // namespace brivalto
