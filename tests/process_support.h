// Starting the built executable from a test and collecting what it writes.
// process_support.cc does it with fork and exec, process_support_win32.cc
// with CreateProcessW.
#ifndef BRIVALTO_TESTS_PROCESS_SUPPORT_H_
#define BRIVALTO_TESTS_PROCESS_SUPPORT_H_

#include <string>
#include <utility>
#include <vector>

namespace brivalto::testing {

struct ProcessResult {
  int status = -1;  // exit status, or 128 + signal (on Windows: the exit code)
  std::string out;  // standard output, bytes as written
  std::string err;  // standard error, bytes as written
};

struct ProcessOptions {
  std::string cwd;
  long file_size_limit = -1;   // RLIMIT_FSIZE in bytes (POSIX only)
  bool ignore_sigxfsz = true;  // as a careful caller would; the tool must not need it
  bool close_stdout = false;   // the reader of standard output is gone from the start
  // Descriptors the tool starts without, as some schedulers and daemons start jobs.
  bool without_stdin = false;
  bool without_stdout = false;
  bool without_stderr = false;
  // Started by root, the tool runs as user and group 65534 (nobody), for
  // which file permissions count, from a copy everyone can reach; anyone
  // else runs it as themselves.
  bool unprivileged = false;
  // Set in the tool's environment; an empty value unsets the variable.
  std::vector<std::pair<std::string, std::string>> environment = {};
  // Standard output goes to this descriptor instead of being collected.
  int stdout_fd = -1;
  // Standard output on a raw pseudo-terminal, as an operator's console has
  // it, instead of a pipe; the bytes read back are the bytes written.
  bool stdout_on_terminal = false;
  // The same for standard error, standard output staying a pipe.
  bool stderr_on_terminal = false;
};

// The built brivalto, started with `arguments` (standard input from
// /dev/null), its output collected until it ends.
class RunningTool {
 public:
  RunningTool(const std::vector<std::string>& arguments, const ProcessOptions& options = {});
  // Kills a tool still running, so that no test leaves one behind.
  ~RunningTool();
  RunningTool(const RunningTool&) = delete;
  RunningTool& operator=(const RunningTool&) = delete;

  int pid() const { return pid_; }
  // Waits for the end, at most `seconds`; a tool still running then is
  // killed and the result's status is -1.
  ProcessResult wait(int seconds = 120);

 private:
  int pid_ = -1;
#ifdef _WIN32
  void* process_ = nullptr;  // HANDLEs
  void* out_ = nullptr;
  void* err_ = nullptr;
#else
  int out_fd_ = -1;
  int err_fd_ = -1;
#endif
  bool done_ = false;
};

// Runs the built brivalto to its end.
ProcessResult run_tool(const std::vector<std::string>& arguments,
                       const ProcessOptions& options = {});

// The command that starts the built tool: the executable, behind an
// emulator where the build has one.
std::vector<std::string> tool_command();
// Whether users other than the owner can reach `path`: every folder on the
// way lets others pass. A run as user nobody needs it for its files.
bool reachable_by_others(const std::string& path);
// The same for another program of the build.
std::vector<std::string> built_program_command(const std::string& program);

}  // namespace brivalto::testing

#endif  // BRIVALTO_TESTS_PROCESS_SUPPORT_H_
