// The runs a test of who may steer the tool makes: as root, and as an
// unprivileged account (brivalto-test when root starts the tests, the
// account that runs them otherwise), each in a mailbox of its own; the
// other account, which tries to steer them, is nobody. POSIX only.
#ifndef BRIVALTO_TESTS_ACCOUNT_RUNS_H_
#define BRIVALTO_TESTS_ACCOUNT_RUNS_H_

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "process_support.h"
#include "support.h"

namespace brivalto::testing {

// The account that tries to steer a run.
inline constexpr unsigned kOtherAccount = 65534;

// An account or a group as the tool names it: "nobody (65534)", or the
// number alone where no record names it.
inline std::string account_words(unsigned account) {
  const struct passwd* entry = ::getpwuid(account);
  const std::string digits = std::to_string(account);
  return entry != nullptr ? std::string(entry->pw_name) + " (" + digits + ")" : digits;
}
inline std::string group_words(unsigned group) {
  const struct group* entry = ::getgrgid(group);
  const std::string digits = std::to_string(group);
  return entry != nullptr ? std::string(entry->gr_name) + " (" + digits + ")" : digits;
}
// The name alone, as a command takes it.
inline std::string first_word(const std::string& words) { return words.substr(0, words.find(' ')); }

// Whether `group` is the private group of `account`: named as it, with no
// members listed.
inline bool is_private_group(unsigned account, unsigned group) {
  const struct passwd* user = ::getpwuid(account);
  if (user == nullptr) return false;
  const std::string name = user->pw_name;
  const struct group* entry = ::getgrgid(group);
  return entry != nullptr && name == entry->gr_name &&
         (entry->gr_mem == nullptr || entry->gr_mem[0] == nullptr);
}

// Runs setfacl with `arguments`: "" once done, else why it was not.
inline std::string setfacl(const std::vector<std::string>& arguments) {
  const std::string program = on_path("setfacl");
  if (program.empty()) return "no setfacl here (the package acl has it)";
  std::vector<std::string> command = {program};
  command.insert(command.end(), arguments.begin(), arguments.end());
  const ProcessResult result = run_program(command);
  if (result.status == 0) return "";
  std::string words = "setfacl";
  for (const std::string& word : arguments) words += " " + word;
  return words + ": " + result.err;
}

// Why no ACL can be set in `folder` ("" where one can): no setfacl, or a
// file system that keeps none (EOPNOTSUPP).
inline std::string acl_missing(const std::string& folder) {
  const std::string probe = folder + "/acl-probe";
  write_file(probe, "");
  std::string why = setfacl({"-m", "u:" + std::to_string(::geteuid()) + ":r", probe});
  std::filesystem::remove(probe);
  return why;
}

// One run's mailbox: the mailer folder `mailer` with both histories, the
// configuration in `home`, the screens folder, each the run account's, in
// a test folder the account may enter.
class RunBox {
 public:
  // `as_root`: the run is root's; else the unprivileged account's.
  explicit RunBox(bool as_root) {
    const bool root = ::geteuid() == 0;
    if (as_root && !root) {
      skip = "needs root: the run is root's";
      return;
    }
    unprivileged = !as_root;
    user = ::geteuid();
    group = ::getegid();
    if (unprivileged && root) {
      const struct passwd* account = ::getpwnam("brivalto-test");
      if (account == nullptr) {
        skip = "no account brivalto-test here (CI makes one)";
        return;
      }
      user = account->pw_uid;
      group = account->pw_gid;
    }
    if (user == kOtherAccount) {
      skip = "the tests run as nobody, the account that tries to steer the run";
      return;
    }
    dir = std::make_unique<TempDir>();
    root_folder = dir->path();
    if (unprivileged && root) {
      ::chmod(root_folder.c_str(), 0755);
      if (!reachable_by_others(root_folder)) {
        skip = "the account cannot reach " + root_folder +
               ": a folder above it is closed to others (set TMPDIR elsewhere)";
        return;
      }
    }
    mailer = root_folder + "/fd/";
    home = root_folder + "/home";
    screens = root_folder + "/screens";
    config = home + "/brivalto.cfg";
    out = screens + "/out.ans";
    in = screens + "/in.ans";
    for (const std::string& folder : {mailer, home, screens}) {
      std::filesystem::create_directory(folder);
      ::chmod(folder.c_str(), 0755);
      give(folder);
    }
    for (const auto& [name, count] : {std::pair{"outbound.his", 4}, {"inbound.his", 3}}) {
      const std::string history = mailer + name;
      write_file(history, encode_calls(sample_calls(count)));
      ::chmod(history.c_str(), 0644);
      give(history);
    }
    write_file(config, configuration(mailer));
    ::chmod(config.c_str(), 0644);
    give(config);
  }

  std::string configuration(const std::string& mailer_folder) const {
    return "pfad " + mailer_folder + "\r\nzeitraum 32767\r\nmaximal 50\r\noutbound " + out +
           "\r\ninbound " + in + "\r\nbbs Test Box\r\n";
  }

  // Hands `path` to the run's account (nothing to do when it is this one).
  void give(const std::string& path) const {
    if (user != ::geteuid() && ::lchown(path.c_str(), user, group) != 0)
      throw std::runtime_error("cannot hand " + path + " to the run's account");
  }

  ProcessOptions options(const std::string& cwd = "") const {
    ProcessOptions options;
    options.cwd = cwd.empty() ? root_folder : cwd;
    options.unprivileged = unprivileged;
    options.account_user = user;
    options.account_group = group;
    return options;
  }

  // The tool, with the configuration `-c`, or as `arguments` say.
  ProcessResult run() const { return run_tool({"-c", config}, options()); }
  ProcessResult run(const std::vector<std::string>& arguments, const std::string& cwd) const {
    return run_tool(arguments, options(cwd));
  }
  // A shell command, as the run's account gives it.
  ProcessResult shell(const std::string& command) const {
    return run_program({"/bin/sh", "-c", command}, options());
  }

  // Both screens as written, and gone for the next run.
  std::string take_screens() const {
    std::string both;
    for (const std::string& screen : {out, in}) {
      std::error_code error;
      if (std::filesystem::is_regular_file(screen, error)) both += read_file(screen);
      both += '\0';
      std::filesystem::remove(screen);
    }
    return both;
  }

  std::string skip;
  bool unprivileged = false;
  unsigned user = 0, group = 0;
  std::unique_ptr<TempDir> dir;
  std::string root_folder, mailer, home, screens, config, out, in;
};

}  // namespace brivalto::testing

#endif  // BRIVALTO_TESTS_ACCOUNT_RUNS_H_
