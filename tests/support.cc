#include "support.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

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

ProcessResult run_tool(const std::vector<std::string>& arguments, const ProcessOptions& options) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::dup2(pipe_fds[1], STDOUT_FILENO);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    int null_fd = ::open("/dev/null", O_RDONLY);
    ::dup2(null_fd, STDIN_FILENO);
    if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0) ::_exit(120);
    if (options.file_size_limit >= 0) {
      if (options.ignore_sigxfsz) ::signal(SIGXFSZ, SIG_IGN);
      struct rlimit limit;
      limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(options.file_size_limit);
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(121);
    }
    std::vector<char*> argv;
    std::string exe = BRIVALTO_EXE;
    argv.push_back(exe.data());
    std::vector<std::string> copies = arguments;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  if (options.close_stdout) ::close(pipe_fds[0]);
  ProcessResult result;
  char buffer[4096];
  while (!options.close_stdout) {
    ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.out.append(buffer, static_cast<std::size_t>(n));
  }
  if (!options.close_stdout) ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace brivalto::testing
