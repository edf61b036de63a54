// Starting the built executable, or another program, from a test and
// collecting what it writes: process_support_posix.cc starts them with fork
// and exec, process_support_win32.cc with CreateProcessW, and
// process_support.cc holds what is the same on both. No test starts a
// process otherwise.
#ifndef BRIVALTO_TESTS_PROCESS_SUPPORT_H_
#define BRIVALTO_TESTS_PROCESS_SUPPORT_H_

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace brivalto::testing {

struct ProcessResult {
  // The exit status, or 128 + the signal that ended the program (on
  // Windows: the exit code). A program that exits with 128 or more itself
  // reads as 256 + that status, so that no exit is taken for a signal.
  int status = -1;
  std::string out;  // standard output, bytes as written
  std::string err;  // standard error, bytes as written
};

struct ProcessOptions {
  std::string cwd;
  long file_size_limit = -1;   // RLIMIT_FSIZE in bytes (POSIX only)
  long open_files_limit = -1;  // RLIMIT_NOFILE (POSIX only)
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
  // The account and group such a run has: nobody's, unless a test needs
  // one of another kind.
  unsigned account_user = 65534;
  unsigned account_group = 65534;
  // The supplementary groups of such a run (POSIX, started by root).
  std::vector<unsigned> unprivileged_groups = {};
  // Set in the tool's environment; an empty value unsets the variable.
  std::vector<std::pair<std::string, std::string>> environment = {};
  // Set in the tool's environment to the empty string (POSIX only).
  std::vector<std::string> empty_environment = {};
  // Standard output goes to this descriptor instead of being collected.
  int stdout_fd = -1;
  // Standard output on a raw pseudo-terminal, as an operator's console has
  // it, instead of a pipe; the bytes read back are the bytes written.
  bool stdout_on_terminal = false;
  // The same for standard error, standard output staying a pipe.
  bool stderr_on_terminal = false;
  // Standard input from this file instead of the null device.
  std::string stdin_path = "";
};

// Any program, started with `command` (the program first), standard input
// from the null device or `stdin_path`, its output collected until it ends.
class RunningProcess {
 public:
  RunningProcess(const std::vector<std::string>& command, const ProcessOptions& options = {});
  // Kills a program still running, so that no test leaves one behind.
  ~RunningProcess();
  RunningProcess(const RunningProcess&) = delete;
  RunningProcess& operator=(const RunningProcess&) = delete;

  int pid() const { return pid_; }
  // Whether it has not ended yet.
  bool running();
  // Ends it outright, as SIGKILL or TerminateProcess do, or a power loss;
  // wait() then gives its status.
  void kill();
  // Waits for the end, at most `seconds`; a program still running then is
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
  bool reaped_ = false;
  int raw_status_ = 0;  // as waitpid gave it, once reaped
  bool reap(bool block);
#endif
  bool done_ = false;
};

// The built brivalto, started with `arguments`.
class RunningTool : public RunningProcess {
 public:
  RunningTool(const std::vector<std::string>& arguments, const ProcessOptions& options = {});
};

// Runs the built brivalto to its end.
ProcessResult run_tool(const std::vector<std::string>& arguments,
                       const ProcessOptions& options = {});
// The built brivalto-vorschau, started with `arguments`, and run to its end.
class RunningPreview : public RunningProcess {
 public:
  RunningPreview(const std::vector<std::string>& arguments, const ProcessOptions& options = {});
};
ProcessResult run_preview(const std::vector<std::string>& arguments,
                          const ProcessOptions& options = {});
// Runs any program to its end, at most `seconds`.
ProcessResult run_program(const std::vector<std::string>& command,
                          const ProcessOptions& options = {}, int seconds = 120);

#ifndef _WIN32
// Runs `body` in a child of this process, without exec: its status is what
// `body` returned (128 or more read as in ProcessResult), 128 + signal, or
// -1 when it did not end within `seconds` (it is killed then). `body` must
// not use GoogleTest's assertions.
int run_in_child(const std::function<int()>& body, int seconds = 60);
// The program `name` as the search path finds it; "" where it does not.
std::string on_path(const std::string& name);
#endif

// The command that starts the built tool: the executable, behind an
// emulator where the build has one.
std::vector<std::string> tool_command();
// The same for the built brivalto-vorschau.
std::vector<std::string> preview_command();
// The executable a run of the tool with `options` starts: the built one, or
// where a run as user nobody needs one, its copy everyone can reach.
std::string tool_executable(const ProcessOptions& options);
// Whether users other than the owner can reach `path`: every folder on the
// way lets others pass. A run as user nobody needs it for its files.
bool reachable_by_others(const std::string& path);
// The same for another program of the build: a path on POSIX, a file name
// beside the test program on Windows.
std::vector<std::string> built_program_command(const std::string& program);

}  // namespace brivalto::testing

#endif  // BRIVALTO_TESTS_PROCESS_SUPPORT_H_
