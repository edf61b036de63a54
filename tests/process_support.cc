#include "process_support.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace brivalto::testing {

std::vector<std::string> built_program_command(const std::string& program) {
  std::vector<std::string> command;
#ifdef BRIVALTO_EMULATOR
  std::istringstream words(BRIVALTO_EMULATOR);
  for (std::string word; words >> word;) command.push_back(word);
#endif
  command.push_back(program);
  return command;
}

std::vector<std::string> tool_command() { return built_program_command(BRIVALTO_EXE); }

namespace {

struct Terminal {
  int master = -1;
  std::string slave_name;
};

Terminal open_terminal() {
  Terminal t;
  t.master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (t.master < 0 || ::grantpt(t.master) != 0 || ::unlockpt(t.master) != 0)
    throw std::runtime_error("no pseudo-terminal");
  t.slave_name = ::ptsname(t.master);
  return t;
}

// In the child: the terminal's slave side, raw, as descriptor `fd`.
void attach_terminal(const Terminal& t, int fd) {
  int slave = ::open(t.slave_name.c_str(), O_RDWR | O_NOCTTY);
  if (slave < 0) ::_exit(122);
  struct termios raw;
  if (::tcgetattr(slave, &raw) == 0) {
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
  }
  ::dup2(slave, fd);
  ::close(slave);
}

}  // namespace

RunningTool::RunningTool(const std::vector<std::string>& arguments, const ProcessOptions& options) {
  int out_pipe[2], err_pipe[2];
  if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
  // The pseudo-terminals' master sides, read in place of the pipes.
  Terminal out_terminal, err_terminal;
  if (options.stdout_on_terminal) out_terminal = open_terminal();
  if (options.stderr_on_terminal) err_terminal = open_terminal();
  std::vector<std::string> command = tool_command();
  command.insert(command.end(), arguments.begin(), arguments.end());
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::dup2(options.stdout_fd >= 0 ? options.stdout_fd : out_pipe[1], STDOUT_FILENO);
    ::dup2(err_pipe[1], STDERR_FILENO);
    for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) ::close(fd);
    if (out_terminal.master >= 0) attach_terminal(out_terminal, STDOUT_FILENO);
    if (err_terminal.master >= 0) attach_terminal(err_terminal, STDERR_FILENO);
    for (int fd : {out_terminal.master, err_terminal.master})
      if (fd >= 0) ::close(fd);
    int null_fd = ::open("/dev/null", O_RDONLY);
    ::dup2(null_fd, STDIN_FILENO);
    if (null_fd > STDERR_FILENO) ::close(null_fd);
    if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0) ::_exit(120);
    if (options.file_size_limit >= 0) {
      if (options.ignore_sigxfsz) ::signal(SIGXFSZ, SIG_IGN);
      struct rlimit limit;
      limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(options.file_size_limit);
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(121);
    }
    for (const auto& [name, value] : options.environment) {
      if (value.empty())
        ::unsetenv(name.c_str());
      else
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    if (options.unprivileged && ::geteuid() == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
        ::_exit(122);
    }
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
  out_fd_ = out_pipe[0];
  err_fd_ = err_pipe[0];
  // Reading a master side ends with an error once the tool has closed the
  // terminal; what it wrote before is read first.
  if (out_terminal.master >= 0) {
    ::close(out_fd_);
    out_fd_ = out_terminal.master;
  }
  if (err_terminal.master >= 0) {
    ::close(err_fd_);
    err_fd_ = err_terminal.master;
  }
  if (options.close_stdout || options.stdout_fd >= 0) {
    ::close(out_fd_);
    out_fd_ = -1;
  }
}

RunningTool::~RunningTool() {
  if (!done_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (out_fd_ >= 0) ::close(out_fd_);
  if (err_fd_ >= 0) ::close(err_fd_);
}

ProcessResult RunningTool::wait(int seconds) {
  ProcessResult result;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  bool timed_out = false;
  while (out_fd_ >= 0 || err_fd_ >= 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    struct pollfd fds[2];
    nfds_t count = 0;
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
  int status = 0;
  if (timed_out) {
    // Still running (or still holding its output open): a test never hangs.
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
    done_ = true;
    result.status = -1;
    return result;
  }
  for (;;) {
    pid_t got = ::waitpid(pid_, &status, WNOHANG);
    if (got == pid_) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      done_ = true;
      result.status = -1;
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  done_ = true;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

ProcessResult run_tool(const std::vector<std::string>& arguments, const ProcessOptions& options) {
  return RunningTool(arguments, options).wait();
}

}  // namespace brivalto::testing
