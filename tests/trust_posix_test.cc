// What an unprivileged run obeys as its configuration, as the README has
// the tool run: started by root, the run is user nobody's; anyone else
// runs it as themselves.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "account_runs.h"
#include "gtest/gtest.h"
#include "process_support.h"
#include "support.h"

namespace brivalto {
namespace {

using testing::ProcessOptions;
using testing::ProcessResult;

// Runs the tool unprivileged on configurations whose owner, group, mode, folder or hard links
// vary, and checks the exit status and the reason on standard error. Each test builds its files as
// the starting user, sets ownership and mode on them, and only then runs the tool, because the
// state on disk decides the answer. The first two tests vary the configuration file itself. The
// parameterised ones vary the folder above it or give it a second name, and reach the same file in
// three ways. Cases that need root, ACLs or a special account are left out or skipped where these
// are missing.
constexpr uid_t kNobody = 65534;

// The case table pairs an owner and a mode with the expected status: 0 for a configuration that is
// followed, 1 for one that is refused. Without root, only the two cases with the run's own file
// remain.
TEST(UnprivilegedTrust, ItsOwnConfigurationAndRootsAreReadAnotherAccountsIsNot) {
  const bool root = ::geteuid() == 0;
  const uid_t run_as = root ? kNobody : ::geteuid();
  testing::TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  // Only a run started by root changes to another account and so may lose access to the folder;
  // otherwise test and run share one account.
  if (root && !testing::reachable_by_others(dir.path()))
    GTEST_SKIP() << "user nobody cannot reach " << dir.path()
                 << ": a folder above it is closed to others (set TMPDIR elsewhere)";
  testing::Mailbox box(dir);
  box.configure();
  // The run's own folder, where its screens and configuration lie.
  const std::string own = dir / "own";
  std::filesystem::create_directory(own);
  // A group of -1 leaves the group as it is. Without root this names the present owner, so it
  // changes nothing.
  ASSERT_EQ(::chown(own.c_str(), run_as, static_cast<gid_t>(-1)), 0);
  const std::string text = testing::read_file(box.config);
  // Keeps the lines before the first "outbound " and puts both screens into the run's own folder,
  // where the run's account can write them whoever owns the configuration.
  const std::string body = text.substr(0, text.find("outbound ")) + "outbound " + own +
                           "/out.ans\r\ninbound " + own + "/in.ans\r\nbbs Test\r\n";
  struct Case {
    const char* what;
    std::string folder;
    uid_t owner;  // of the file
    mode_t mode;
    int status;
  };
  std::vector<Case> cases = {
      {"its own", own, run_as, 0644, 0},
      {"its own, that everyone may write", own, run_as, 0646, 1},
  };
  if (root) {
    // The test is root here, so the temporary folder is root's as well: neither file nor folder
    // belongs to the account of the run.
    cases.push_back({"root's in root's folder", dir.path(), 0, 0644, 0});
    // 65533 is neither root nor the account of the run, 65534, so the file's owner is foreign
    // although the folder is the run's own.
    cases.push_back({"another account's in its folder", own, kNobody - 1, 0644, 1});
    cases.push_back({"root's in its folder", own, 0, 0644, 0});
  }
  for (const Case& c : cases) {
    const std::string config = c.folder + "/brivalto.cfg";
    testing::write_file(config, body);
    ASSERT_EQ(::chown(config.c_str(), c.owner, static_cast<gid_t>(-1)), 0) << c.what;
    // chmod ignores the umask, so 0646 really keeps the write bit for others that the second case
    // depends on.
    ASSERT_EQ(::chmod(config.c_str(), c.mode), 0) << c.what;
    ProcessOptions options;
    options.unprivileged = true;
    ProcessResult result = testing::run_tool({"-c", config}, options);
    EXPECT_EQ(result.status, c.status) << c.what << "\n" << result.out << result.err;
    if (c.status != 0) {
      EXPECT_NE(result.err.find("so wird sie nicht befolgt"), std::string::npos) << c.what << "\n"
                                                                                 << result.err;
    }
    ::unlink(config.c_str());
  }
}

// The file stays at mode 0664 throughout, so the outcome turns on whose group may write: the
// account's private group gives 0, group 65534 gives 1.
TEST(UnprivilegedTrust, AConfigurationItsPrivateGroupMayWriteIsRead) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root: the run is started as another account";
  unsigned user = 0, group = 0;
  if (!testing::brivalto_test_account(user, group))
    GTEST_SKIP() << "no account brivalto-test with a private group here (CI makes one)";
  testing::TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  if (!testing::reachable_by_others(dir.path()))
    GTEST_SKIP() << "the account cannot reach " << dir.path()
                 << ": a folder above it is closed to others (set TMPDIR elsewhere)";
  testing::Mailbox box(dir);
  const std::string own = dir / "own";
  std::filesystem::create_directory(own);
  ASSERT_EQ(::chown(own.c_str(), user, group), 0);
  box.configure("outbound " + own + "/out.ans\r\ninbound " + own + "/in.ans\r\n");
  const std::string config = own + "/brivalto.cfg";
  testing::write_file(config, testing::read_file(box.config));
  ASSERT_EQ(::chmod(config.c_str(), 0664), 0);
  ProcessOptions options;
  options.unprivileged = true;
  options.account_user = user;
  options.account_group = group;
  struct Case {
    const char* what;
    unsigned group;
    int status;
  };
  for (const Case& c : {Case{"its private group", group, 0}, Case{"nobody's group", 65534, 1}}) {
    ASSERT_EQ(::chown(config.c_str(), user, c.group), 0);
    ProcessResult result = testing::run_tool({"-c", config}, options);
    EXPECT_EQ(result.status, c.status) << c.what << "\n" << result.out << result.err;
  }
  // Nobody's own group is not nobody's private one: it has no such group.
  ASSERT_EQ(::chown(own.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(::chown(config.c_str(), kNobody, kNobody), 0);
  // The run becomes nobody's as well, so the file's owner matches the run again and the group's
  // write bit is what is left to refuse.
  options.account_user = options.account_group = kNobody;
  ProcessResult result = testing::run_tool({"-c", config}, options);
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_NE(result.err.find("Abhilfe: chmod g-w " + config), std::string::npos) << result.err;
}

// A configuration named from the current folder, the default BRIVALTO.CFG
// included, is judged with the folders above the current one, as by its
// full name: the same answer and the same reason all three ways.
class CurrentFolderWay : public ::testing::TestWithParam<bool> {};

// The lambda turns the parameter into the end of the test name, AsRoot for true and AsAccount for
// false, in place of an index.
INSTANTIATE_TEST_SUITE_P(Runs, CurrentFolderWay, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& run) {
                           return run.param ? "AsRoot" : "AsAccount";
                         });

// Each round opens the outer folder in one way, expects the same refusal for all three ways of
// naming the file, then closes the folder and expects all three to succeed with equal screens.
TEST_P(CurrentFolderWay, AFolderAboveTheCurrentOneCountsAsForTheFullName) {
  testing::RunBox probe(GetParam());
  if (!probe.skip.empty()) GTEST_SKIP() << probe.skip;
  const std::string acl_missing = testing::acl_missing(probe.home);
  const std::string other = testing::account_words(testing::kOtherAccount);
  // How another account may change the folder above, and what the reason says of it.
  enum class Open { kOwner, kAcl, kEveryone };
  int ran = 0;
  for (const Open open : {Open::kOwner, Open::kAcl, Open::kEveryone}) {
    if (open == Open::kOwner && ::geteuid() != 0) continue;  // giving a folder away needs root
    if (open == Open::kAcl && !acl_missing.empty()) continue;
    // A new box for each round keeps the owner, mode and ACL of one round out of the next.
    testing::RunBox box(GetParam());
    const std::string outer = box.root_folder + "/outer";
    const std::string inner = outer + "/inner";
    std::filesystem::create_directories(inner);
    for (const std::string& folder : {outer, inner}) {
      ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
      box.give(folder);
    }
    const std::string config = inner + "/BRIVALTO.CFG";
    testing::write_file(config, box.configuration(box.mailer));
    // With 0644 here and 0755 on the inner folder, the outer folder is the only place left that
    // another account can change.
    ASSERT_EQ(::chmod(config.c_str(), 0644), 0);
    box.give(config);
    std::string writer;
    switch (open) {
      case Open::kOwner:
        ASSERT_EQ(::chown(outer.c_str(), testing::kOtherAccount, static_cast<gid_t>(-1)), 0);
        writer = "das Verzeichnis " + outer + " geh\x94rt " + other;
        break;
      case Open::kAcl:
        ASSERT_EQ(testing::setfacl({"-m", "u:" + testing::first_word(other) + ":rwx", outer}), "");
        writer = "das Konto " + other +
                 " durch den ACL-Eintrag user:" + testing::first_word(other) +
                 " darf das Verzeichnis " + outer + " \x84ndern";
        break;
      case Open::kEveryone:
        ASSERT_EQ(::chmod(outer.c_str(), 0777), 0);
        writer = "jedes Konto darf das Verzeichnis " + outer + " \x84ndern";
        break;
    }
    const std::string reason =
        "   Grund: Die Konfiguration kann ein anderes Konto als root und dieses \x84"
        "ndern, so wird sie nicht befolgt: " +
        writer + "\r\n";
    struct Way {
      const char* what;
      std::vector<std::string> arguments;
    };
    // All three run in the inner folder and mean the same file; the empty argument list relies on
    // the default name BRIVALTO.CFG.
    const std::vector<Way> ways = {{"by its full name", {"-c", config}},
                                   {"as the default", {}},
                                   {"by its name from the current folder", {"-c", "BRIVALTO.CFG"}}};
    for (const Way& way : ways) {
      const ProcessResult result = box.run(way.arguments, inner);
      EXPECT_EQ(result.status, 1) << way.what << "\n" << result.out << result.err;
      // Compares the first line only, its line end included. With no line end, npos + 2 wraps to
      // 1, and the single character left cannot equal the reason.
      EXPECT_EQ(result.err.substr(0, result.err.find("\r\n") + 2), reason) << way.what;
      // A refused run must not have written a screen.
      EXPECT_EQ(testing::list_dir(box.screens), std::vector<std::string>{}) << way.what;
    }
    // The folder above made the run's own again: read all three ways alike.
    ASSERT_EQ(::chmod(outer.c_str(), 0755), 0);
    ASSERT_EQ(::chown(outer.c_str(), box.user, static_cast<gid_t>(-1)), 0);
    // The named entry outlives chmod and chown, so it has to be removed separately.
    if (open == Open::kAcl) {
      ASSERT_EQ(testing::setfacl({"-b", outer}), "");
    }
    std::string first;
    for (const Way& way : ways) {
      const ProcessResult result = box.run(way.arguments, inner);
      EXPECT_EQ(result.status, 0) << way.what << "\n" << result.err;
      EXPECT_EQ(result.err, "") << way.what;
      const std::string screens = box.take_screens();
      // The first way's screens become the reference for the other two.
      if (first.empty()) first = screens;
      EXPECT_TRUE(screens == first) << way.what << ": the screens differ";
    }
    ++ran;
  }
  // Fails if every way of opening the folder was passed over, so the test cannot succeed without
  // having checked one.
  EXPECT_GT(ran, 0);
}

// A further name in the current folder, which everyone may change, is
// refused with the same reason all three ways, naming it by its full name.
TEST_P(CurrentFolderWay, AFurtherNameIsRefusedAsForTheFullName) {
  testing::RunBox box(GetParam());
  if (!box.skip.empty()) GTEST_SKIP() << box.skip;
  const std::string shared = box.root_folder + "/shared";
  std::filesystem::create_directory(shared);
  box.give(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const std::string config = shared + "/BRIVALTO.CFG";
  // A hard link is the same file under a second name, so owner and mode stay those of the box's
  // configuration; only the link count and the folder differ.
  ASSERT_EQ(::link(box.config.c_str(), config.c_str()), 0);
  const std::string owner = testing::account_words(box.user);
  const std::string reason =
      "   Grund: Die Datei hat einen weiteren Namen, den ihr jeder gegeben haben kann, der dieses "
      "Verzeichnis \x84ndern darf; so wird sie nicht gelesen: " +
      config + " (Datei: " + owner + ", Verzeichnis: " + owner +
      ", \x84ndern darf es auch jedes Konto)\r\n";
  const std::vector<std::vector<std::string>> ways = {{"-c", config}, {}, {"-c", "BRIVALTO.CFG"}};
  for (const std::vector<std::string>& way : ways) {
    const ProcessResult result = box.run(way, shared);
    EXPECT_EQ(result.status, 1) << way.size() << "\n" << result.out << result.err;
    EXPECT_EQ(result.err.substr(0, result.err.find("\r\n") + 2), reason) << way.size();
  }
}

}  // namespace
}  // namespace brivalto
