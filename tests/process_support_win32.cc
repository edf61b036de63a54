// Starting the built brivalto.exe, or another program, with CreateProcessW.
#include <chrono>
#include <map>
#include <stdexcept>
#include <thread>

#include "platform/scoped_handle_win32.h"
#include "platform/windows_preamble_win32.h"
#include "process_support.h"

namespace brivalto::testing {

namespace {

// The C runtime of the started program reads its arguments in the ANSI
// code page.
std::wstring widen(const std::string& text) {
  if (text.empty()) return {};
  int n = ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

// One argument as the C runtime splits a command line: quoted when it is
// empty or holds blanks or quotes, backslashes doubled before a quote.
std::wstring quoted(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
    return argument;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(2 * backslashes, L'\\');
  out += L'"';
  return out;
}

// The environment block for CreateProcessW: this process's, changed.
std::wstring environment_block(const std::vector<std::pair<std::string, std::string>>& changes) {
  // Names compare without case, as Windows keeps them.
  struct NoCase {
    bool operator()(const std::wstring& a, const std::wstring& b) const {
      return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                    static_cast<int>(b.size()), TRUE) == CSTR_LESS_THAN;
    }
  };
  std::map<std::wstring, std::wstring, NoCase> variables;
  wchar_t* strings = ::GetEnvironmentStringsW();
  for (const wchar_t* entry = strings; *entry != L'\0'; entry += wcslen(entry) + 1) {
    std::wstring text(entry);
    std::size_t equals = text.find(L'=', 1);  // "=C:=C:\..." keeps its leading '='
    if (equals != std::wstring::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  ::FreeEnvironmentStringsW(strings);
  for (const auto& [name, value] : changes) {
    if (value.empty())
      variables.erase(widen(name));
    else
      variables[widen(name)] = widen(value);
  }
  std::wstring block;
  for (const auto& [name, value] : variables) block += name + L"=" + value + L'\0';
  block += L'\0';
  return block;
}

void close_handle(void*& handle) {
  if (handle != nullptr) ::CloseHandle(static_cast<HANDLE>(handle));
  handle = nullptr;
}

// Takes what a pipe holds without blocking; false once its writer is gone.
bool drain(void*& pipe, std::string& sink) {
  if (pipe == nullptr) return false;
  for (;;) {
    DWORD available = 0;
    if (!::PeekNamedPipe(static_cast<HANDLE>(pipe), nullptr, 0, nullptr, &available, nullptr)) {
      close_handle(pipe);
      return false;
    }
    if (available == 0) return true;
    char buffer[4096];
    DWORD got = 0;
    if (!::ReadFile(static_cast<HANDLE>(pipe), buffer,
                    available < sizeof buffer ? available : static_cast<DWORD>(sizeof buffer), &got,
                    nullptr)) {
      close_handle(pipe);
      return false;
    }
    sink.append(buffer, got);
  }
}

}  // namespace

std::vector<std::string> built_program_command(const std::string& program) {
  // The build puts its programs beside the test programs.
  std::wstring module(MAX_PATH, L'\0');
  DWORD n = ::GetModuleFileNameW(nullptr, module.data(), static_cast<DWORD>(module.size()));
  module.resize(n);
  module.resize(module.find_last_of(L"\\/") + 1);
  int size = ::WideCharToMultiByte(CP_ACP, 0, module.data(), static_cast<int>(module.size()),
                                   nullptr, 0, nullptr, nullptr);
  std::string directory(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, module.data(), static_cast<int>(module.size()), directory.data(),
                        size, nullptr, nullptr);
  return {directory + program};
}

// BRIVALTO_EXE names the executable beside the test program; every run
// starts it as the user the tests run as.
std::string tool_executable(const ProcessOptions&) { return BRIVALTO_EXE; }

RunningProcess::RunningProcess(const std::vector<std::string>& command,
                               const ProcessOptions& options) {
  if (command.empty()) throw std::runtime_error("no program to start");
  if (options.file_size_limit >= 0)
    throw std::runtime_error("Windows has no file-size limit for a process");
  std::wstring command_line;
  for (const std::string& word : command) {
    if (!command_line.empty()) command_line += L' ';
    command_line += quoted(widen(word));
  }

  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  // Each pipe end, and the input, closed here whatever happens; the ends
  // this process reads go to the object once the program runs.
  HANDLE ends[4] = {nullptr, nullptr, nullptr, nullptr};
  const bool piped = ::CreatePipe(&ends[0], &ends[1], &inherited, 0) &&
                     ::CreatePipe(&ends[2], &ends[3], &inherited, 0);
  platform::ScopedHandle out_read(ends[0]), out_write(ends[1]), err_read(ends[2]),
      err_write(ends[3]);
  if (!piped) throw std::runtime_error("CreatePipe failed");
  ::SetHandleInformation(out_read.get(), HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(err_read.get(), HANDLE_FLAG_INHERIT, 0);
  const std::wstring input = options.stdin_path.empty() ? L"NUL" : widen(options.stdin_path);
  const platform::ScopedHandle null_input(::CreateFileW(input.c_str(), GENERIC_READ,
                                                        FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                        &inherited, OPEN_EXISTING, 0, nullptr));
  if (!null_input && !options.stdin_path.empty())
    throw std::runtime_error("cannot open " + options.stdin_path);

  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = options.without_stdin || !null_input ? nullptr : null_input.get();
  startup.hStdOutput = options.without_stdout ? nullptr : out_write.get();
  startup.hStdError = options.without_stderr ? nullptr : err_write.get();
  std::wstring cwd = widen(options.cwd);
  std::wstring environment;
  if (!options.environment.empty()) environment = environment_block(options.environment);
  PROCESS_INFORMATION process = {};
  BOOL started =
      ::CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE,
                       CREATE_NO_WINDOW | (environment.empty() ? 0 : CREATE_UNICODE_ENVIRONMENT),
                       environment.empty() ? nullptr : environment.data(),
                       cwd.empty() ? nullptr : cwd.c_str(), &startup, &process);
  if (!started) throw std::runtime_error("CreateProcessW failed");
  platform::ScopedHandle thread(process.hThread);
  pid_ = static_cast<int>(process.dwProcessId);
  process_ = process.hProcess;
  out_ = out_read.release();
  err_ = err_read.release();
  if (options.close_stdout) close_handle(out_);
}

RunningProcess::~RunningProcess() {
  if (!done_) kill();
  close_handle(process_);
  close_handle(out_);
  close_handle(err_);
}

bool RunningProcess::running() {
  return process_ != nullptr &&
         ::WaitForSingleObject(static_cast<HANDLE>(process_), 0) == WAIT_TIMEOUT;
}

void RunningProcess::kill() {
  if (!running()) return;
  ::TerminateProcess(static_cast<HANDLE>(process_), 255);
  ::WaitForSingleObject(static_cast<HANDLE>(process_), INFINITE);
}

ProcessResult RunningProcess::wait(int seconds) {
  ProcessResult result;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  HANDLE process = static_cast<HANDLE>(process_);
  bool ended = false;
  // Until the tool has ended and both pipes are drained, or time is up.
  while (!ended || out_ != nullptr || err_ != nullptr) {
    bool out_open = drain(out_, result.out);
    bool err_open = drain(err_, result.err);
    if (!ended) ended = ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    if (ended && (out_open || err_open)) {
      // The tool is gone; what it wrote is all in the pipes by now.
      drain(out_, result.out);
      drain(err_, result.err);
      close_handle(out_);
      close_handle(err_);
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ::TerminateProcess(process, 255);
      ::WaitForSingleObject(process, INFINITE);
      done_ = true;
      result.status = -1;
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  DWORD code = 0;
  ::GetExitCodeProcess(process, &code);
  done_ = true;
  result.status = static_cast<int>(code);
  return result;
}

}  // namespace brivalto::testing
