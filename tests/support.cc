#include "support.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace brivalto::testing {

TempDir::TempDir() {
  std::string pattern = std::filesystem::temp_directory_path().string() + "/brivalto-test.XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void write_file(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> list_dir(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

Mailbox::Mailbox(const TempDir& dir)
    : root(dir.path()),
      mailer(dir.path() + "/fd/"),
      outbound_his(mailer + "outbound.his"),
      inbound_his(mailer + "inbound.his"),
      outbound_screen(dir.path() + "/out.ans"),
      inbound_screen(dir.path() + "/in.ans"),
      config(dir.path() + "/brivalto.cfg") {
  std::filesystem::create_directory(mailer);
  write_file(outbound_his, encode_calls(sample_calls(4)));
  write_file(inbound_his, encode_calls(sample_calls(3)));
  configure();
}

void Mailbox::configure(const std::string& extra, int maximum, int period) {
  write_file(config, "pfad " + mailer + "\r\nzeitraum " + std::to_string(period) + "\r\nmaximal " +
                         std::to_string(maximum) + "\r\noutbound " + outbound_screen +
                         "\r\ninbound " + inbound_screen + "\r\nbbs Test Box\r\n" + extra);
}

HistoryRecord decoded(const Call& call) {
  std::string bytes = encode_call(call);
  return decode_history_record(reinterpret_cast<const unsigned char*>(bytes.data()));
}

std::vector<Call> sample_calls(int count) {
  std::vector<Call> calls;
  for (int i = 0; i < count; ++i) {
    Call c;
    c.year = 2026;
    c.month = 12;
    c.day = 1 + i;
    c.hour = 3;
    c.minute = 10 + i;
    c.node = 5 + i;
    c.name = "System " + std::to_string(i);
    c.duration = 60 * (i + 1);
    c.bytes_sent = 1024 * (i + 1);
    c.bytes_received = 2048 * (i + 1);
    calls.push_back(c);
  }
  return calls;
}

std::vector<std::string> tool_command() {
  std::vector<std::string> command;
#ifdef BRIVALTO_EMULATOR
  std::istringstream words(BRIVALTO_EMULATOR);
  for (std::string word; words >> word;) command.push_back(word);
#endif
  command.push_back(BRIVALTO_EXE);
  return command;
}

RunningTool::RunningTool(const std::vector<std::string>& arguments, const ProcessOptions& options) {
  int out_pipe[2], err_pipe[2];
  if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
  int terminal = -1;  // the pseudo-terminal's master side, read in place of the pipe
  std::string terminal_name;
  if (options.stdout_on_terminal) {
    terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0)
      throw std::runtime_error("no pseudo-terminal");
    terminal_name = ::ptsname(terminal);
  }
  std::vector<std::string> command = tool_command();
  command.insert(command.end(), arguments.begin(), arguments.end());
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::dup2(out_pipe[1], STDOUT_FILENO);
    ::dup2(err_pipe[1], STDERR_FILENO);
    for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) ::close(fd);
    if (terminal >= 0) {
      int slave = ::open(terminal_name.c_str(), O_RDWR | O_NOCTTY);
      if (slave < 0) ::_exit(122);
      struct termios raw;
      if (::tcgetattr(slave, &raw) == 0) {
        ::cfmakeraw(&raw);
        ::tcsetattr(slave, TCSANOW, &raw);
      }
      ::dup2(slave, STDOUT_FILENO);
      ::close(slave);
      ::close(terminal);
    }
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
  if (terminal >= 0) {
    // Reading the master side ends with an error once the tool has closed
    // the terminal; what it wrote before is read first.
    ::close(out_fd_);
    out_fd_ = terminal;
  }
  if (options.close_stdout) {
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
