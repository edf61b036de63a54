// Runs in an unfriendly environment: started without standard streams,
// writing into a FIFO, ended by a signal or killed outright while writing.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "process_support.h"
#include "support.h"

namespace brivalto {
namespace {

using testing::exists;
using testing::list_dir;
using testing::ProcessOptions;
using testing::ProcessResult;
using testing::read_file;
using testing::run_tool;
using testing::RunningTool;
using testing::write_file;

using Clock = std::chrono::steady_clock;

const std::string kOpen =
    "      \x99"
    "ffne:    ";

// Calls enough for a screen of several hundred kilobytes.
std::vector<Call> many_calls(int count) {
  std::vector<Call> calls;
  for (int i = 0; i < count; ++i) {
    Call c;
    c.year = 1990 + i % 30;
    c.month = 1 + i % 12;
    c.day = 1 + i % 28;
    c.hour = i % 24;
    c.minute = i % 60;
    c.node = i % 1000;
    c.name = "System " + std::to_string(i);
    c.duration = 30 + i % 3600;
    c.bytes_sent = 1000 * (i % 500);
    c.bytes_received = 777 * (i % 900);
    calls.push_back(c);
  }
  return calls;
}

ino_t inode(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

using testing::temporaries_in;

// A run held up while it writes the outgoing screen, however fast it is.
// Its standard output is a pipe of one page, filled beforehand so that the run's console lines up
// to the opening of that screen fill it exactly: the next line, written
// after all the screen's rows, waits for room. Until then the run writes
// its temporary file, or sits blocked with the file open.
class HeldRun {
 public:
  // `console_bytes`: how much a run writes to the console up to the
  // opening of the outgoing screen.
  HeldRun(const testing::Mailbox& box, std::size_t console_bytes, ProcessOptions options = {}) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    read_fd_ = fds[0];
#ifdef F_SETPIPE_SZ
    int capacity = ::fcntl(fds[1], F_SETPIPE_SZ, 4096);
#else
    int capacity = -1;  // the size of a pipe is fixed here
#endif
    if (capacity < 0 || console_bytes == 0 || static_cast<std::size_t>(capacity) <= console_bytes) {
      ::close(fds[1]);
      throw std::runtime_error("cannot make a pipe of one page");
    }
    capacity_ = static_cast<std::size_t>(capacity);
    filler_.assign(capacity_ - console_bytes, 'x');
    if (::write(fds[1], filler_.data(), filler_.size()) != static_cast<ssize_t>(filler_.size())) {
      ::close(fds[1]);
      throw std::runtime_error("cannot fill the pipe");
    }
    options.stdout_fd = fds[1];
    tool_ = std::make_unique<RunningTool>(std::vector<std::string>{"-c", box.config}, options);
    ::close(fds[1]);
  }
  ~HeldRun() {
    tool_.reset();
    ::close(read_fd_);
  }
  HeldRun(const HeldRun&) = delete;
  HeldRun& operator=(const HeldRun&) = delete;

  int pid() const { return tool_->pid(); }

  // The name of the run's temporary file once it holds part of the screen;
  // "" when none shows within `seconds`. Names in `others` are not its.
  std::string temporary(const std::string& dir, const std::string& screen_name,
                        const std::vector<std::string>& others = {}, int seconds = 30) {
    auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < deadline) {
      for (const std::string& name : temporaries_in(dir, screen_name)) {
        bool other = false;
        for (const std::string& o : others) other = other || o == name;
        struct stat st;
        if (!other && ::stat((dir + "/" + name).c_str(), &st) == 0 && st.st_size > 0) return name;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return "";
  }

  // Whether the run has written exactly its lines up to the outgoing screen.
  bool console_full() const {
    int queued = 0;
    return ::ioctl(read_fd_, FIONREAD, &queued) == 0 &&
           static_cast<std::size_t>(queued) == capacity_;
  }

  // Gives the console room, so that the run goes on to its end; the result
  // holds all the run wrote to standard output.
  ProcessResult release(int seconds = 60) {
    auto deadline = Clock::now() + std::chrono::seconds(seconds);
    std::string out;
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) break;
      struct pollfd p = {read_fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[4096];
      ssize_t n = ::read(read_fd_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    ProcessResult r = tool_->wait(5);
    r.out = out.substr(std::min(out.size(), filler_.size()));
    return r;
  }

  ProcessResult wait(int seconds = 60) { return tool_->wait(seconds); }

 private:
  int read_fd_ = -1;
  std::size_t capacity_ = 0;
  std::string filler_;
  std::unique_ptr<RunningTool> tool_;
};

// A disposition set in this process for as long as the object lives, and
// inherited by the runs started meanwhile.
class ScopedDisposition {
 public:
  ScopedDisposition(int sig, void (*handler)(int)) : sig_(sig) {
    struct sigaction action {};
    action.sa_handler = handler;
    ::sigaction(sig, &action, &saved_);
  }
  ~ScopedDisposition() { ::sigaction(sig_, &saved_, nullptr); }
  ScopedDisposition(const ScopedDisposition&) = delete;
  ScopedDisposition& operator=(const ScopedDisposition&) = delete;

 private:
  int sig_;
  struct sigaction saved_;
};

// A run ended by SIGQUIT would otherwise leave a core file beside the screens.
class NoCoreFiles {
 public:
  NoCoreFiles() {
    ::getrlimit(RLIMIT_CORE, &saved_);
    struct rlimit none = saved_;
    none.rlim_cur = 0;
    ::setrlimit(RLIMIT_CORE, &none);
  }
  ~NoCoreFiles() { ::setrlimit(RLIMIT_CORE, &saved_); }
  NoCoreFiles(const NoCoreFiles&) = delete;
  NoCoreFiles& operator=(const NoCoreFiles&) = delete;

 private:
  struct rlimit saved_;
};

// A mailbox whose screens one ordinary run has written. Every run lists
// all the calls, so the console is the same whatever the history holds.
class HostileTest : public ::testing::Test {
 protected:
  HostileTest() : box_(dir_) {
    box_.configure("", 32767, 32767);
    normal_ = run_tool({"-c", box_.config}, {.cwd = dir_.path()});
    EXPECT_EQ(normal_.status, 0);
    old_out_ = read_file(box_.outbound_screen);
    old_in_ = read_file(box_.inbound_screen);
    names_ = list_dir(dir_.path());
  }

  // A history that makes the outgoing screen several hundred kilobytes.
  void make_history_long() { write_file(box_.outbound_his, encode_calls(many_calls(5000))); }

  // What a run writes to the console up to the opening of the outgoing screen.
  std::size_t console_bytes() const {
    const std::string line = kOpen + box_.outbound_screen + "\r\n";
    std::size_t at = normal_.out.find(line);
    return at == std::string::npos ? 0 : at + line.size();
  }

  testing::TempDir dir_;
  testing::Mailbox box_;
  ProcessResult normal_;
  std::string old_out_, old_in_;
  std::vector<std::string> names_;
};

TEST_F(HostileTest, FifoWithAReaderIsWrittenDirectly) {
  // More than a pipe holds, so the run must wait for its reader now and then.
  make_history_long();
  ASSERT_EQ(run_tool({"-c", box_.config}, {.cwd = dir_.path()}).status, 0);
  const std::string expected = read_file(box_.outbound_screen);
  ASSERT_GT(expected.size(), 4u * 65536);
  const std::string fifo = dir_ / "out.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  names_ = list_dir(dir_.path());
  box_.configure("outbound " + fifo + "\r\n", 32767, 32767);

  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  std::atomic<bool> run_ended{false};
  std::string received;
  std::thread reading([&] {
    auto deadline = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < deadline) {
      char buffer[65536];
      ssize_t n = ::read(reader, buffer, sizeof buffer);
      if (n > 0) {
        received.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      // No writer and none to come: everything is read.
      if (n == 0 && run_ended) break;
      if (n < 0 && errno != EAGAIN && errno != EINTR) break;
      struct pollfd p = {reader, POLLIN, 0};
      ::poll(&p, 1, 10);
    }
  });
  ProcessResult r = run_tool({"-c", box_.config}, {.cwd = dir_.path()});
  run_ended = true;
  reading.join();
  ::close(reader);

  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(received.size(), expected.size());
  EXPECT_TRUE(received == expected);
  struct stat st;
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(list_dir(dir_.path()), names_);
}

TEST_F(HostileTest, TerminationSignalRemovesTheTemporaryScreen) {
  make_history_long();
  NoCoreFiles no_core_files;
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    const char* name = ::strsignal(sig);
    HeldRun run(box_, console_bytes(), {.cwd = dir_.path()});
    std::string temporary = run.temporary(dir_.path(), "out.ans");
    ASSERT_NE(temporary, "") << name << ": the run never wrote its temporary file";
    ASSERT_TRUE(run.console_full()) << name << ": the run is not held where it writes";
    ASSERT_EQ(::kill(run.pid(), sig), 0);
    ProcessResult r = run.wait();
    EXPECT_EQ(r.status, 128 + sig) << name;
    EXPECT_TRUE(read_file(box_.outbound_screen) == old_out_) << name;
    EXPECT_TRUE(read_file(box_.inbound_screen) == old_in_) << name;
    EXPECT_EQ(list_dir(dir_.path()), names_) << name;
    // The next signal gets a directory of its own.
    for (const std::string& left : temporaries_in(dir_.path(), "out.ans"))
      ::unlink((dir_ / left).c_str());
  }
}

TEST_F(HostileTest, TerminationSignalIgnoredByTheCallerStaysIgnored) {
  make_history_long();
  ProcessResult whole = run_tool({"-c", box_.config}, {.cwd = dir_.path()});
  ASSERT_EQ(whole.status, 0);
  const std::string new_out = read_file(box_.outbound_screen);
  ASSERT_NE(new_out, old_out_);
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    const char* name = ::strsignal(sig);
    ::unlink(box_.outbound_screen.c_str());
    std::unique_ptr<HeldRun> run;
    {
      ScopedDisposition ignored(sig, SIG_IGN);
      run = std::make_unique<HeldRun>(box_, console_bytes(), ProcessOptions{.cwd = dir_.path()});
    }
    ASSERT_NE(run->temporary(dir_.path(), "out.ans"), "") << name;
    ASSERT_EQ(::kill(run->pid(), sig), 0);
    ProcessResult r = run->release();
    EXPECT_EQ(r.status, 0) << name;
    EXPECT_EQ(r.out, whole.out) << name;
    EXPECT_TRUE(read_file(box_.outbound_screen) == new_out) << name;
    EXPECT_EQ(list_dir(dir_.path()), names_) << name;
  }
}

TEST_F(HostileTest, LeftoverOfAKilledRunGoesAndALiveRunsFileStays) {
  make_history_long();
  // A run that goes on writing, and leaves its file to the runs below.
  HeldRun live(box_, console_bytes(), {.cwd = dir_.path()});
  const std::string held = live.temporary(dir_.path(), "out.ans");
  ASSERT_NE(held, "");
  const ino_t held_inode = inode(dir_ / held);

  // A run killed outright while writing, as by SIGKILL or a power loss.
  std::string leftover;
  {
    HeldRun killed(box_, console_bytes(), {.cwd = dir_.path()});
    leftover = killed.temporary(dir_.path(), "out.ans", {held});
    ASSERT_NE(leftover, "");
    ASSERT_EQ(::kill(killed.pid(), SIGKILL), 0);
    EXPECT_EQ(killed.wait().status, 128 + SIGKILL);
  }
  ASSERT_TRUE(exists(dir_ / leftover));
  EXPECT_EQ(inode(dir_ / held), held_inode) << "the killed run removed a live run's file";

  // Not files of this screen's naming, or not plain files: no one's leftovers.
  // Other killed runs' leftovers, with every hex digit, go as well.
  std::vector<std::string> plain_decoys, more_leftovers;
  for (const auto& [name, is_leftover, what] : testing::leftover_names("out.ans")) {
    write_file(dir_ / name, is_leftover ? "halb geschrieben" : "nicht von hier");
    (is_leftover ? more_leftovers : plain_decoys).push_back(name);
  }
  const std::string link = ".out.ans.aaaaaaaaaaaaaaaaaaaaaaaa.tmp";
  const std::string fifo = ".out.ans.bbbbbbbbbbbbbbbbbbbbbbbb.tmp";
  const std::string directory = ".out.ans.cccccccccccccccccccccccc.tmp";
  ASSERT_EQ(::symlink("in.ans", (dir_ / link).c_str()), 0);
  ASSERT_EQ(::mkfifo((dir_ / fifo).c_str(), 0644), 0);
  ASSERT_EQ(::mkdir((dir_ / directory).c_str(), 0755), 0);

  ProcessResult later = run_tool({"-c", box_.config}, {.cwd = dir_.path()});
  EXPECT_EQ(later.status, 0);
  EXPECT_FALSE(exists(dir_ / leftover));
  for (const std::string& name : more_leftovers) {
    EXPECT_FALSE(exists(dir_ / name)) << name;
  }
  EXPECT_EQ(inode(dir_ / held), held_inode) << "a live run's file was removed";
  for (const std::string& name : plain_decoys) {
    EXPECT_TRUE(exists(dir_ / name) && read_file(dir_ / name) == "nicht von hier") << name;
  }
  for (const std::string& name : {link, fifo, directory}) {
    EXPECT_TRUE(exists(dir_ / name)) << name;
  }
  const std::string new_out = read_file(box_.outbound_screen);

  // The live run ends as if nothing had happened beside it.
  ProcessResult r = live.release();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, later.out);
  EXPECT_TRUE(read_file(box_.outbound_screen) == new_out);
  EXPECT_FALSE(exists(dir_ / held));
  for (const std::string& name : plain_decoys) ::unlink((dir_ / name).c_str());
  ::unlink((dir_ / link).c_str());
  ::unlink((dir_ / fifo).c_str());
  ::rmdir((dir_ / directory).c_str());
  EXPECT_EQ(list_dir(dir_.path()), names_);
}

// The screens' folder renamed while a screen is written: the run finishes
// that screen in the folder it opened, under its new name, and leaves no
// temporary file there; the next screen's folder is then missing.
TEST_F(HostileTest, AScreenFolderRenamedDuringTheWriteKeepsNoTemporaryFile) {
  make_history_long();
  std::filesystem::create_directory(dir_ / "screens");
  box_.outbound_screen = dir_ / "screens/out.ans";
  box_.inbound_screen = dir_ / "screens/in.ans";
  box_.configure("", 32767, 32767);
  const ProcessResult first = run_tool({"-c", box_.config});
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string written = read_file(box_.outbound_screen);
  const std::string line = kOpen + box_.outbound_screen + "\r\n";
  ASSERT_NE(first.out.find(line), std::string::npos);

  HeldRun run(box_, first.out.find(line) + line.size());
  ASSERT_FALSE(run.temporary(dir_ / "screens", "out.ans").empty());
  ASSERT_EQ(::rename((dir_ / "screens").c_str(), (dir_ / "moved").c_str()), 0);
  ProcessResult result = run.release();
  EXPECT_EQ(result.status, 3) << result.err;
  EXPECT_EQ(read_file(dir_ / "moved/out.ans"), written);
  EXPECT_EQ(list_dir(dir_ / "moved"), (std::vector<std::string>{"in.ans", "out.ans"}));
  EXPECT_FALSE(exists(dir_ / "screens"));
}

// The screens' folder swapped for another account's link to it while a
// screen is written: the next screen's path now has that link on its way,
// and the link is judged as a first walk would judge it. That the link
// leads back to the very folder the run holds does not let it pass.
TEST_F(HostileTest, ALinkPutOnTheWayDuringTheRunIsJudgedAsAFirstWalkWouldJudgeIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give the link to another account";
  make_history_long();
  std::filesystem::create_directory(dir_ / "screens");
  box_.outbound_screen = dir_ / "screens/out.ans";
  box_.inbound_screen = dir_ / "screens/in.ans";
  box_.configure("", 32767, 32767);
  const ProcessResult first = run_tool({"-c", box_.config});
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string old_in = read_file(box_.inbound_screen);
  const std::string line = kOpen + box_.outbound_screen + "\r\n";
  ASSERT_NE(first.out.find(line), std::string::npos);

  HeldRun run(box_, first.out.find(line) + line.size());
  ASSERT_FALSE(run.temporary(dir_ / "screens", "out.ans").empty());
  ASSERT_EQ(::rename((dir_ / "screens").c_str(), (dir_ / "held").c_str()), 0);
  ASSERT_EQ(::symlink("held", (dir_ / "screens").c_str()), 0);
  ASSERT_EQ(::lchown((dir_ / "screens").c_str(), 65534, 65534), 0);
  ProcessResult result = run.release();
  EXPECT_EQ(result.status, 3) << result.err;
  EXPECT_NE(result.err.find("Einem symbolischen Link wird nicht gefolgt"), std::string::npos)
      << result.err;
  EXPECT_EQ(read_file(dir_ / "held/in.ans"), old_in);
  EXPECT_EQ(list_dir(dir_ / "held"), (std::vector<std::string>{"in.ans", "out.ans"}));
}

}  // namespace
}  // namespace brivalto
