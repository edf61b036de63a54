// Helpers for tests: temporary directories, files, fixtures and running the
// built executable.
#ifndef BRIVALTO_TESTS_SUPPORT_H_
#define BRIVALTO_TESTS_SUPPORT_H_

#include <string>
#include <string_view>
#include <vector>

#include "history_writer.h"
#include "stats/history_record.h"

namespace brivalto::testing {

// A fresh directory, removed with everything in it on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void write_file(const std::string& path, std::string_view bytes);
std::string read_file(const std::string& path);
bool exists(const std::string& path);
// Names in a directory, sorted, without "." and "..".
std::vector<std::string> list_dir(const std::string& path);

// A mailer directory with both history files and a complete configuration.
struct Mailbox {
  explicit Mailbox(const TempDir& dir);
  // Writes the configuration with these extra lines after the standard ones.
  void configure(const std::string& extra = "", int maximum = 50, int period = 32767);

  std::string root;
  std::string mailer;  // ends with '/'
  std::string outbound_his;
  std::string inbound_his;
  std::string outbound_screen;
  std::string inbound_screen;
  std::string config;
};

// The record the tool reads back from a call's 102 bytes.
HistoryRecord decoded(const Call& call);

// A few calls; the first is the record the tool passes over.
std::vector<Call> sample_calls(int count);

struct ProcessResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;  // standard output, bytes as written
  std::string err;  // standard error, bytes as written
};

struct ProcessOptions {
  std::string cwd;
  long file_size_limit = -1;   // RLIMIT_FSIZE in bytes
  bool ignore_sigxfsz = true;  // as a careful caller would; the tool must not need it
  bool close_stdout = false;   // the reader of standard output is gone from the start
  // Descriptors the tool starts without, as some schedulers and daemons start jobs.
  bool without_stdin = false;
  bool without_stdout = false;
  bool without_stderr = false;
  // Set in the tool's environment; an empty value unsets the variable.
  std::vector<std::pair<std::string, std::string>> environment = {};
  // Standard output on a raw pseudo-terminal, as an operator's console has
  // it, instead of a pipe; the bytes read back are the bytes written.
  bool stdout_on_terminal = false;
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
  int out_fd_ = -1;
  int err_fd_ = -1;
  bool done_ = false;
};

// Runs the built brivalto to its end.
ProcessResult run_tool(const std::vector<std::string>& arguments,
                       const ProcessOptions& options = {});

// The command that starts the built tool: the executable, behind an
// emulator where the build has one.
std::vector<std::string> tool_command();

}  // namespace brivalto::testing

#endif  // BRIVALTO_TESTS_SUPPORT_H_
