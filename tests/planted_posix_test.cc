// Runs as root in folders another account can change: links, FIFOs, sockets
// and names planted by that account must not turn the run against its
// owner. Each case checks that nothing outside the screen folder changed.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "process_support.h"
#include "support.h"

namespace brivalto {
namespace {

using testing::ProcessOptions;
using testing::ProcessResult;
using testing::read_file;
using testing::run_tool;
using testing::TempDir;
using testing::write_file;

// The account that plants things: nobody.
constexpr uid_t kOther = 65534;

struct Seen {
  std::string content;
  uid_t owner;
  mode_t mode;
  bool operator==(const Seen&) const = default;
};

// Every file and folder under `root` with what a run could change of it.
std::map<std::string, Seen> snapshot(const std::string& root) {
  std::map<std::string, Seen> seen;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    struct stat st;
    const std::string path = entry.path().string();
    if (::lstat(path.c_str(), &st) != 0) continue;
    std::string content;
    if (S_ISREG(st.st_mode)) content = read_file(path);
    seen[path] = {content, st.st_uid, st.st_mode};
  }
  return seen;
}

void plant_link(const std::string& target, const std::string& path) {
  ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0) << path;
  ASSERT_EQ(::lchown(path.c_str(), kOther, kOther), 0) << path;
}

// A socket bound at `path`, which stays there once the descriptor is gone.
void plant_socket(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  struct sockaddr_un address {};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  path.copy(address.sun_path, path.size());
  ASSERT_EQ(::bind(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

// The set-up of a root run: its configuration and the mailer's files in
// folders only root may change, a root-only folder of secrets, and the
// screen folder, which the other account owns.
class Planted : public ::testing::Test {
 public:
  void SetUp() override {
    if (::geteuid() != 0)
      GTEST_SKIP() << "needs root: files are handed to another account with chown";
    fresh();
  }
  // A new set-up in a new folder.
  void fresh() {
    dir = std::make_unique<TempDir>();
    root = dir->path();
    secret = root + "/secret";
    mailer = root + "/fd/";
    screens = root + "/screens";
    config = root + "/etc/brivalto.cfg";
    for (const std::string& folder : {secret, mailer, screens, root + "/etc"})
      std::filesystem::create_directories(folder);
    ::chmod(secret.c_str(), 0700);
    write_file(secret + "/key", "geheim");
    ::chmod((secret + "/key").c_str(), 0600);
    write_file(mailer + "outbound.his", encode_calls(testing::sample_calls(4)));
    write_file(mailer + "inbound.his", encode_calls(testing::sample_calls(3)));
    ASSERT_EQ(::chown(screens.c_str(), kOther, kOther), 0);
    out = screens + "/out.ans";
    in = screens + "/in.ans";
    arguments = {"-c", config};
    cwd.clear();
    configure(out, in);
  }
  void configure(const std::string& outbound, const std::string& inbound,
                 const std::string& mailer_folder = "", int maximum = 50) {
    write_file(config, configuration(outbound, inbound, mailer_folder, maximum));
  }
  std::string configuration(const std::string& outbound, const std::string& inbound,
                            const std::string& mailer_folder = "", int maximum = 50) {
    return "pfad " + (mailer_folder.empty() ? mailer : mailer_folder) +
           "\r\nzeitraum 32767\r\nmaximal " + std::to_string(maximum) + "\r\noutbound " + outbound +
           "\r\ninbound " + inbound + "\r\nbbs Test Box\r\n";
  }
  // A folder of the other account's, under the screen folder.
  std::string theirs(const std::string& name) {
    const std::string folder = screens + "/" + name;
    std::filesystem::create_directory(folder);
    EXPECT_EQ(::chown(folder.c_str(), kOther, kOther), 0);
    return folder;
  }
  // What lies outside the screen folder.
  std::map<std::string, Seen> outside() {
    std::map<std::string, Seen> seen = snapshot(root);
    for (auto it = seen.begin(); it != seen.end();)
      it = it->first.rfind(screens, 0) == 0 ? seen.erase(it) : std::next(it);
    return seen;
  }
  ProcessResult run(ProcessOptions options = {}) {
    if (!cwd.empty()) options.cwd = cwd;
    return run_tool(arguments, options);
  }

  std::unique_ptr<TempDir> dir;
  std::string root, secret, mailer, screens, config, out, in;
  // How the run is started: the configuration named, or the folder it is
  // looked for in.
  std::vector<std::string> arguments;
  std::string cwd;
};

TEST_F(Planted, NothingOutsideTheScreenFolderChanges) {
  struct Case {
    const char* name;
    std::function<void(Planted&)> plant;
    int status;
    std::string reason;  // a part of the reason on standard error
  };
  const std::string refused = "Einem symbolischen Link wird nicht gefolgt";
  const std::string untrusted = "so wird sie nicht befolgt: ";
  const std::vector<Case> cases = {
      {"a link to a root file", [](Planted& p) { plant_link(p.secret + "/key", p.out); }, 3,
       refused},
      {"a dangling link into a root folder",
       [](Planted& p) { plant_link(p.secret + "/new.ans", p.out); }, 3, refused},
      {"a link to a device", [](Planted& p) { plant_link("/dev/null", p.out); }, 3, refused},
      {"a link to a root folder on the way",
       [](Planted& p) {
         plant_link(p.secret, p.screens + "/d");
         p.configure(p.screens + "/d/out.ans", p.in);
       },
       3, refused},
      {"a history linked to a secret in a mailer folder of the other account",
       [](Planted& p) {
         const std::string theirs = p.screens + "/fd/";
         std::filesystem::create_directory(theirs);
         ASSERT_EQ(::chown(theirs.c_str(), kOther, kOther), 0);
         plant_link(p.secret + "/key", theirs + "outbound.his");
         p.configure(p.out, p.in, theirs);
       },
       3, refused},
      {"the configuration named as a screen", [](Planted& p) { p.configure(p.config, p.in); }, 3,
       "Konfigurationsdatei"},
      {"a history named as a screen",
       [](Planted& p) { p.configure(p.mailer + "inbound.his", p.in); }, 3, "History-Datei"},
      {"a socket as the screen", [](Planted& p) { plant_socket(p.out); }, 3, "Socket"},
      {"a socket as the history",
       [](Planted& p) {
         std::filesystem::remove(p.mailer + "outbound.his");
         plant_socket(p.mailer + "outbound.his");
       },
       3, "Socket"},
      {"a socket as the configuration",
       [](Planted& p) {
         std::filesystem::remove(p.config);
         plant_socket(p.config);
       },
       1, "Socket"},
      {"a drive letter on Linux", [](Planted& p) { p.configure("x:/s.ans", p.in); }, 3,
       "Verzeichnis nicht gefunden: x:"},
      // A configuration decides what is written: only root's will do.
      {"the other account's configuration, read without -c in its folder",
       [](Planted& p) {
         const std::string file = p.screens + "/BRIVALTO.CFG";
         write_file(file, p.configuration(p.secret + "/key", p.in));
         ASSERT_EQ(::chown(file.c_str(), kOther, kOther), 0);
         p.arguments.clear();
         p.cwd = p.screens;
       },
       1, "/screens geh\x94rt nobody (65534)"},
      {"root's configuration in the other account's home",
       [](Planted& p) {
         p.config = p.theirs("home") + "/brivalto.cfg";
         p.arguments = {"-c", p.config};
         p.configure(p.secret + "/key", p.in);
       },
       1, untrusted + "das Verzeichnis "},
      {"root's configuration that the other account's group may write",
       [](Planted& p) {
         p.configure(p.secret + "/key", p.in);
         ASSERT_EQ(::chown(p.config.c_str(), 0, kOther), 0);
         ASSERT_EQ(::chmod(p.config.c_str(), 0664), 0);
       },
       1, untrusted + "die Gruppe "},
      // Wherever the kernel lets anyone give a file another name.
      {"a root file given a second name as the history",
       [](Planted& p) {
         const std::string fd = p.theirs("fd") + "/";
         ASSERT_EQ(::link((p.secret + "/key").c_str(), (fd + "outbound.his").c_str()), 0);
         write_file(fd + "inbound.his", encode_calls(testing::sample_calls(3)));
         p.configure(p.out, p.in, fd);
       },
       3, "einen weiteren Namen"},
      {"root's link given a second name as the screen",
       [](Planted& p) {
         ASSERT_EQ(::symlink((p.secret + "/key").c_str(), (p.secret + "/link").c_str()), 0);
         ASSERT_EQ(::linkat(AT_FDCWD, (p.secret + "/link").c_str(), AT_FDCWD, p.out.c_str(), 0), 0);
       },
       3, refused},
  };
  for (const Case& c : cases) {
    fresh();
    c.plant(*this);
    const std::map<std::string, Seen> before = outside();
    ProcessResult result = run();
    EXPECT_EQ(result.status, c.status) << c.name << "\n" << result.out << result.err;
    EXPECT_NE(result.err.find(c.reason), std::string::npos) << c.name << "\n" << result.err;
    EXPECT_EQ(result.err.find("ohne n\x84here Angabe"), std::string::npos) << c.name;
    EXPECT_TRUE(outside() == before) << c.name;
    EXPECT_EQ(read_file(secret + "/key"), "geheim") << c.name;
  }
}

TEST_F(Planted, ARefusedLinkNamesItsTargetAndBothOwners) {
  plant_link(secret + "/key", out);
  ProcessResult result = run();
  EXPECT_EQ(result.status, 3);
  EXPECT_NE(result.err.find(out + " -> " + secret + "/key"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("(Link: nobody (65534), Ziel: root (0))"), std::string::npos)
      << result.err;
  ASSERT_EQ(::unlink(out.c_str()), 0);
  plant_link(secret + "/neu", out);
  result = run();
  EXPECT_EQ(result.status, 3);
  EXPECT_NE(result.err.find("(Link: nobody (65534), Ziel noch nicht da, sein Verzeichnis: root "
                            "(0))"),
            std::string::npos)
      << result.err;
}

TEST_F(Planted, LinksOfRootOfTheRunAndWithinOneAccountAreFollowed) {
  // Root's own link, and the other account's link to its own file.
  ASSERT_EQ(::symlink((screens + "/real.ans").c_str(), out.c_str()), 0);
  write_file(screens + "/theirs.ans", "alt");
  ASSERT_EQ(::chown((screens + "/theirs.ans").c_str(), kOther, kOther), 0);
  plant_link(screens + "/theirs.ans", in);
  ProcessResult result = run();
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(read_file(screens + "/theirs.ans").substr(0, 4), "\x1b[2J");
  EXPECT_EQ(read_file(screens + "/real.ans").substr(0, 4), "\x1b[2J");
  struct stat st;
  ASSERT_EQ(::stat((screens + "/theirs.ans").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kOther) << "a replaced screen keeps its owner";
}

TEST_F(Planted, ASetIdScreenIsReplacedWithoutItsSpecialBits) {
  write_file(out, "alt");
  // Given away first: a change of owner clears the set-id bits.
  ASSERT_EQ(::chown(out.c_str(), kOther, kOther), 0);
  ASSERT_EQ(::chmod(out.c_str(), 06755), 0);
  ASSERT_EQ(run().status, 0);
  struct stat st;
  ASSERT_EQ(::stat(out.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  EXPECT_EQ(st.st_uid, kOther);
}

TEST_F(Planted, TooManyOpenFilesSaysSo) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own";
#endif
#endif
  if (testing::tool_command().size() > 1)
    GTEST_SKIP() << "the emulator needs descriptors of its own";
  ProcessOptions options;
  options.open_files_limit = 4;
  const std::map<std::string, Seen> before = outside();
  // The configuration is the first file the run opens.
  ProcessResult result = run(options);
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_NE(result.err.find("Zu viele offene Dateien"), std::string::npos) << result.err;
  EXPECT_TRUE(outside() == before);
}

TEST_F(Planted, AFifoWhoseReaderStopsEndsTheRunInsteadOfHangingIt) {
  ASSERT_EQ(::mkfifo(out.c_str(), 0600), 0);
  // A reader that opens the FIFO and never reads, with the smallest buffer.
  int reader = ::open(out.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
#ifdef F_SETPIPE_SZ
  ::fcntl(reader, F_SETPIPE_SZ, 4096);
#endif
  // Enough calls for a screen larger than the pipe holds.
  write_file(mailer + "outbound.his", encode_calls(testing::sample_calls(200)));
  configure(out, in, "", 200);
  const auto start = std::chrono::steady_clock::now();
  ProcessResult result = run();
  const auto took = std::chrono::steady_clock::now() - start;
  ::close(reader);
  EXPECT_EQ(result.status, 3) << result.err;
  EXPECT_NE(result.err.find("nimmt den Bildschirm nicht ab"), std::string::npos) << result.err;
  // Bounded: the wait without progress, not for ever (generous for a loaded machine).
  EXPECT_LT(took, std::chrono::seconds(60));
}

// Where the kernel lets only a file's owner and the folder's remove it, a
// root run removes no leftover of a third account's either.
TEST_F(Planted, InAStickyFolderALeftoverOfAThirdAccountStays) {
  const std::string shared = root + "/shared";
  std::filesystem::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const std::string screen = shared + "/out.ans";
  write_file(screen, "alt");
  ASSERT_EQ(::chown(screen.c_str(), kOther, kOther), 0);
  constexpr uid_t kThird = kOther - 1;
  const std::string third = shared + "/" + testing::temporary_name("out.ans", std::string(24, 'a'));
  const std::string owners =
      shared + "/" + testing::temporary_name("out.ans", std::string(24, 'b'));
  write_file(third, "");
  ASSERT_EQ(::chown(third.c_str(), kThird, kThird), 0);
  write_file(owners, "");
  ASSERT_EQ(::chown(owners.c_str(), kOther, kOther), 0);
  configure(screen, in);
  ProcessResult result = run();
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(testing::exists(third)) << "the third account's file was removed";
  EXPECT_FALSE(testing::exists(owners)) << "the screen owner's leftover stayed";
}

// A group of root's own, as systems with private groups make it, may write
// root's configuration; any other group may not.
TEST_F(Planted, AConfigurationOfRootsPrivateGroupIsRead) {
  const std::string groups = read_file("/etc/group");
  if (groups.find("\nroot:x:0:\n") == std::string::npos && groups.rfind("root:x:0:\n", 0) != 0)
    GTEST_SKIP() << "group 0 here is no private group of root's";
  ASSERT_EQ(::chmod(config.c_str(), 0664), 0);
  ASSERT_EQ(::chown(config.c_str(), 0, 0), 0);
  ProcessResult result = run();
  EXPECT_EQ(result.status, 0) << result.err;
  ASSERT_EQ(::chown(config.c_str(), 0, kOther), 0);
  result = run();
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("Abhilfe: chmod g-w " + config), std::string::npos) << result.err;
}

}  // namespace
}  // namespace brivalto
