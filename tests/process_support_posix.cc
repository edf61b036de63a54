// Starting processes with fork and exec.
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "process_support.h"

namespace brivalto::testing {

// Runs programs as forked children and collects what they write through pipes or a
// pseudo-terminal. The constructor forks; the child arranges its descriptors, limits, environment
// and account before it calls execv, while the parent keeps the read ends. wait() reads until both
// streams are closed, then asks reap() for the exit status. running() and kill() go through reap()
// as well, which remembers the status because waitpid hands it out only once. A read descriptor of
// -1 marks a stream that is closed or not collected.
std::vector<std::string> built_program_command(const std::string& program) {
  std::vector<std::string> command;
#ifdef BRIVALTO_EMULATOR
  std::istringstream words(BRIVALTO_EMULATOR);
  // Splits at blanks: "emu -a b" becomes three words, and the program follows as the fourth.
  for (std::string word; words >> word;) command.push_back(word);
#endif
  command.push_back(program);
  return command;
}

bool reachable_by_others(const std::string& path) {
  std::error_code error;
  // Resolves links first, so that the parents walked below are the folders really passed through.
  std::filesystem::path at = std::filesystem::canonical(path, error);
  if (error) return false;
  for (;; at = at.parent_path()) {
    struct stat st;
    if (::stat(at.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) return false;
    // The root is its own parent, which ends the walk: /tmp/a is checked as /tmp/a, /tmp and /.
    if (at == at.parent_path()) return true;
  }
}

namespace {

// A status as waitpid gives it, as ProcessResult tells it: an exit of 128 or
// more cannot pass for the end by a signal.
int status_of(int raw) {
  if (!WIFEXITED(raw)) return 128 + WTERMSIG(raw);
  const int code = WEXITSTATUS(raw);
  // An exit with 3 stays 3 and an end by SIGKILL (9) gives 137, while an exit with 137 gives 393.
  return code >= 128 ? 256 + code : code;
}

// Removed when the test program ends.
std::string unprivileged_copy_directory;

void remove_unprivileged_copy() {
  std::error_code ignored;
  std::filesystem::remove_all(unprivileged_copy_directory, ignored);
}

// The build folder may lie where only its owner can enter, as in a root
// user's home: a run as another user starts a copy of the executable from a
// folder everyone can reach.
std::string unprivileged_executable() {
  // Initialized once, so later calls share the copy. A failure is kept as the empty string, and
  // each later call throws again.
  static const std::string copy = [] {
    std::vector<std::string> bases;
    std::error_code error;
    std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (!error) bases.push_back(temp.string());
    bases.insert(bases.end(), {"/tmp", "/var/tmp", "/dev/shm"});
    for (const std::string& base : bases) {
      if (!reachable_by_others(base)) continue;
      std::string pattern = base + "/brivalto-exe.XXXXXX";
      if (::mkdtemp(pattern.data()) == nullptr) continue;
      unprivileged_copy_directory = pattern;
      // Registered before the copy is made, so that the folder goes away even when copying fails.
      std::atexit(remove_unprivileged_copy);
      std::string target = pattern + "/brivalto";
      std::filesystem::copy_file(BRIVALTO_EXE, target, error);
      // mkdtemp creates the folder for its owner alone; without the wider mode the other account
      // could not enter it.
      if (error || ::chmod(pattern.c_str(), 0755) != 0 || ::chmod(target.c_str(), 0755) != 0) break;
      return target;
    }
    return std::string();
  }();
  if (copy.empty()) throw std::runtime_error("no folder everyone can reach for the executable");
  return copy;
}

}  // namespace

// Started by root, a run as another user starts the copy everyone can reach.
std::string tool_executable(const ProcessOptions& options) {
  return options.unprivileged && ::geteuid() == 0 ? unprivileged_executable()
                                                  : std::string(BRIVALTO_EXE);
}

RunningProcess::RunningProcess(const std::vector<std::string>& program_command,
                               const ProcessOptions& options) {
  if (program_command.empty()) throw std::runtime_error("no program to start");
  int out_pipe[2], err_pipe[2];
  if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
  int terminal = -1;  // the pseudo-terminal's master side, read in place of the pipe
  std::string terminal_name;
  const bool on_terminal = options.stdout_on_terminal || options.stderr_on_terminal;
  const int terminal_stream = options.stdout_on_terminal ? STDOUT_FILENO : STDERR_FILENO;
  if (on_terminal) {
    terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0)
      throw std::runtime_error("no pseudo-terminal");
    terminal_name = ::ptsname(terminal);
  }
  const bool drops_privileges = options.unprivileged && ::geteuid() == 0;
  // execv takes pointers to writable characters, so argv points into this copy rather than the
  // caller's words.
  std::vector<std::string> command = program_command;
  std::vector<gid_t> groups(options.unprivileged_groups.begin(), options.unprivileged_groups.end());
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::dup2(options.stdout_fd >= 0 ? options.stdout_fd : out_pipe[1], STDOUT_FILENO);
    ::dup2(err_pipe[1], STDERR_FILENO);
    // A spare write end left open here would keep the parent from seeing end of file when the
    // program closes its output.
    for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) ::close(fd);
    if (terminal >= 0) {
      int slave = ::open(terminal_name.c_str(), O_RDWR | O_NOCTTY);
      // _exit skips the atexit handlers, which would otherwise remove the shared executable copy
      // from within the child. Setup failures show as statuses: 120 for the folder, 121 for a
      // limit, 122 for terminal or account, 123 for the input, 127 for execv.
      if (slave < 0) ::_exit(122);
      // Raw mode turns off output processing, which could otherwise make CR LF out of LF.
      struct termios raw;
      if (::tcgetattr(slave, &raw) == 0) {
        ::cfmakeraw(&raw);
        ::tcsetattr(slave, TCSANOW, &raw);
      }
      ::dup2(slave, terminal_stream);
      ::close(slave);
      ::close(terminal);
    }
    // Opened before the chdir, so a relative stdin_path counts from the test's own directory, not
    // from options.cwd.
    int input =
        ::open(options.stdin_path.empty() ? "/dev/null" : options.stdin_path.c_str(), O_RDONLY);
    if (input < 0) ::_exit(123);
    ::dup2(input, STDIN_FILENO);
    // If open itself returned a number from 0 to 2, closing it would take a standard stream away.
    if (input > STDERR_FILENO) ::close(input);
    if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0) ::_exit(120);
    if (options.file_size_limit >= 0) {
      // An ignored signal stays ignored across exec, so a write past the limit fails with an error
      // instead of ending the program.
      if (options.ignore_sigxfsz) ::signal(SIGXFSZ, SIG_IGN);
      struct rlimit limit;
      limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(options.file_size_limit);
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(121);
    }
    // Comes after the opens above, which a low limit could make fail. The limit bounds descriptor
    // numbers: 3 leaves room for 0, 1 and 2.
    if (options.open_files_limit >= 0) {
      // Descriptors the test runner left open would count against the limit.
      for (int fd = STDERR_FILENO + 1; fd < 1024; ++fd) ::close(fd);
      struct rlimit limit;
      limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(options.open_files_limit);
      if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(121);
    }
    for (const auto& [name, value] : options.environment) {
      if (value.empty())
        ::unsetenv(name.c_str());
      else
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    // Runs after the pairs above, so a name in both lists ends up set and empty.
    for (const std::string& name : options.empty_environment) ::setenv(name.c_str(), "", 1);
    if (drops_privileges) {
      // The groups must change first: after setuid to an ordinary account the process may no
      // longer change them.
      if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(options.account_group) != 0 ||
          ::setuid(options.account_user) != 0)
        ::_exit(122);
    }
    // Closed after the opens above, since open takes the lowest free number and would land on a
    // closed standard stream.
    if (options.without_stdin) ::close(STDIN_FILENO);
    if (options.without_stdout) ::close(STDOUT_FILENO);
    if (options.without_stderr) ::close(STDERR_FILENO);
    std::vector<char*> argv;
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  // With the parent's write ends closed, end of file arrives once the child side has closed its
  // own.
  out_fd_ = out_pipe[0];
  err_fd_ = err_pipe[0];
  if (terminal >= 0) {
    // Reading the master side ends with an error once the tool has closed
    // the terminal; what it wrote before is read first.
    int& read_side = terminal_stream == STDOUT_FILENO ? out_fd_ : err_fd_;
    ::close(read_side);
    read_side = terminal;
  }
  if (options.close_stdout || options.stdout_fd >= 0) {
    ::close(out_fd_);
    out_fd_ = -1;
  }
}

RunningProcess::~RunningProcess() {
  // kill() also collects the status, so no zombie is left when a test never called wait().
  if (!done_ && pid_ > 0) kill();
  if (out_fd_ >= 0) ::close(out_fd_);
  if (err_fd_ >= 0) ::close(err_fd_);
}

// Collects the child's status once it has ended; false while it runs.
bool RunningProcess::reap(bool block) {
  while (!reaped_) {
    // With WNOHANG, 0 means still running. errno counts only for a negative result, so it is
    // looked at after that case; an interrupted call is repeated.
    pid_t got = ::waitpid(pid_, &raw_status_, block ? 0 : WNOHANG);
    if (got == pid_)
      reaped_ = true;
    else if (got == 0 || errno != EINTR)
      break;
  }
  return reaped_;
}

bool RunningProcess::running() { return !done_ && !reap(false); }

void RunningProcess::kill() {
  // Once collected, the pid may belong to another process, so no signal is sent then.
  if (reap(false)) return;
  ::kill(pid_, SIGKILL);
  reap(true);
}

ProcessResult RunningProcess::wait(int seconds) {
  ProcessResult result;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  bool timed_out = false;
  // Both streams are read together and before the status is awaited: a program facing a full pipe
  // would block and never end.
  while (out_fd_ >= 0 || err_fd_ >= 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Less than a millisecond left is cut to 0 and counts as time up.
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    struct pollfd fds[2];
    nfds_t count = 0;
    // Points at the members, so closing a stream below also sets the member to -1 and lets the
    // outer loop end. With only standard error open, it takes slot 0.
    int* owners[2];
    std::string* sinks[2];
    if (out_fd_ >= 0) {
      fds[count] = {out_fd_, POLLIN, 0};
      owners[count] = &out_fd_;
      sinks[count++] = &result.out;
    }
    if (err_fd_ >= 0) {
      fds[count] = {err_fd_, POLLIN, 0};
      owners[count] = &err_fd_;
      sinks[count++] = &result.err;
    }
    int ready = ::poll(fds, count, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    for (nfds_t i = 0; i < count; ++i) {
      // A hangup counts as well as data: reading on fetches what is still buffered before the end
      // shows.
      if (fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ::close(*owners[i]);
        *owners[i] = -1;
      } else {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      }
    }
  }
  // Still running (or still holding its output open) at the bound: a test
  // never hangs.
  while (!timed_out && !reap(false)) {
    // Closed streams do not prove that the program has ended, so its status is asked for every 5
    // ms until the deadline.
    if (std::chrono::steady_clock::now() >= deadline)
      timed_out = true;
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (timed_out) kill();
  done_ = true;
  // What was read up to the bound is still in out and err.
  if (timed_out) return result;  // status -1
  result.status = status_of(raw_status_);
  return result;
}

int run_in_child(const std::function<int()>& body, int seconds) {
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  // _exit keeps the child from returning into the test run. Only the low 8 bits of the value get
  // through, so 256 reads as 0.
  if (pid == 0) ::_exit(body());
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    pid_t got = ::waitpid(pid, &status, WNOHANG);
    if (got == pid) break;
    if (got < 0 && errno != EINTR) return -1;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return status_of(status);
}

std::string on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  // An unset search path is treated like an empty one, and nothing is found.
  std::string_view rest = path == nullptr ? "" : path;
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string directory(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? "" : rest.substr(colon + 1);
    // An empty entry means the current directory: "/bin::/x" tries /bin, then ".", then /x.
    const std::string candidate = (directory.empty() ? "." : directory) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

}  // namespace brivalto::testing
