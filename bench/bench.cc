// Whole-process benchmark: the tool against the floor of its durable work.
//
//   brivalto-bench [RUNS]
//
// Runs the built executable on histories of 100, 10,000 and 1,000,000
// records with maximal 50, on 1,000 records with maximal 50 six folders
// further down, and on the largest workload: 1,000,000 records, maximal
// 32767 and 100,000 ignore lines; and on 10,000 records with a million
// ignore lines, all different and all equal. Every configuration names its
// files by absolute paths. Beside each run of the tool it runs
// brivalto-floor, which only reads the configuration and the history bytes
// the tool lists and writes screens of the same sizes with the same syncs
// and renames, by the same paths. The
// workloads and the two programs take turns, so that all are measured side
// by side; it prints medians of wall time, the tool's peak resident memory,
// and the ratio of the tool's time to the floor's.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "history_writer.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kRecordSize = 102;

struct Sample {
  double seconds;
  long max_rss_kib;
};

struct Workload {
  std::string name;
  std::int64_t records;
  int maximum;
  long ignore_lines;
  int depth;  // folders between the benchmark's own and the workload's
  fs::path dir;
  std::vector<std::string> floor_arguments;
  std::vector<Sample> tool, floor;
  bool equal_ignores = false;  // every ignore line the same address
};

// Mostly addresses no generated call has, and the addresses of the first
// 30 generated calls, so that about one call in a hundred is left out; or
// the first call's address on every line.
void write_config(const Workload& w) {
  std::ofstream cfg(w.dir / "bench.cfg", std::ios::binary);
  cfg << "pfad " << w.dir.string() << "/\r\nzeitraum 32767\r\nmaximal " << w.maximum
      << "\r\noutbound " << (w.dir / "out.ans").string() << "\r\ninbound "
      << (w.dir / "in.ans").string() << "\r\nbbs Bench Box\r\n";
  for (long i = 0; i < w.ignore_lines; ++i) {
    if (i < 30 || w.equal_ignores) {
      brivalto::Call c = brivalto::generated_call(w.equal_ignores ? 0 : i);
      cfg << "ignore " << c.zone << ":" << c.net << "/" << c.node;
      if (c.point != 0) cfg << "." << c.point;
      cfg << "\r\n";
    } else {
      cfg << "ignore 1:" << 100 + i % 400 << "/" << i / 400 << "\r\n";
    }
  }
}

Sample run_once(const std::vector<std::string>& command) {
  std::vector<std::string> words = command;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::perror("posix_spawn");
    std::exit(1);
  }
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  auto stop = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed with status %d\n", argv[0], status);
    std::exit(1);
  }
  return {std::chrono::duration<double>(stop - start).count(), usage.ru_maxrss};
}

std::vector<std::string> tool_command(const Workload& w) {
  return {BRIVALTO_EXE, "-c", (w.dir / "bench.cfg").string()};
}

// What the floor needs to do the tool's durable work: the bytes of the
// records listed and the sizes of the screens written.
std::vector<std::string> floor_command(const Workload& w) {
  std::vector<std::string> command = {BRIVALTO_FLOOR, (w.dir / "bench.cfg").string()};
  for (const char* direction : {"out", "in"}) {
    fs::path history = w.dir / (std::string(direction) + "bound.his");
    // Offsets beyond 4 GiB stay whole on a 32-bit system too.
    std::int64_t after_first = static_cast<std::int64_t>(fs::file_size(history)) / kRecordSize - 1;
    std::int64_t kept =
        std::clamp<std::int64_t>(w.maximum, 0, std::max<std::int64_t>(after_first, 0));
    fs::path screen = w.dir / (std::string(direction) + ".floor.ans");
    auto size = static_cast<std::int64_t>(fs::file_size(w.dir / (std::string(direction) + ".ans")));
    command.insert(command.end(),
                   {history.string(), std::to_string((1 + after_first - kept) * kRecordSize),
                    std::to_string(kept * kRecordSize), screen.string(), std::to_string(size)});
  }
  return command;
}

template <typename T>
T median(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double median_seconds(const std::vector<Sample>& samples) {
  std::vector<double> t;
  for (const Sample& s : samples) t.push_back(s.seconds);
  return median(t);
}

long median_rss(const std::vector<Sample>& samples) {
  std::vector<long> m;
  for (const Sample& s : samples) m.push_back(s.max_rss_kib);
  return median(m);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 21;
  if (runs < 1) runs = 1;
  fs::path root = fs::temp_directory_path() / ("brivalto-bench-" + std::to_string(getpid()));
  std::vector<Workload> workloads = {
      {"100, maximal 50", 100, 50, 0, 0, {}, {}, {}, {}},
      {"1,000, maximal 50, six folders deeper", 1000, 50, 0, 6, {}, {}, {}, {}},
      {"10,000, maximal 50", 10000, 50, 0, 0, {}, {}, {}, {}},
      {"1,000,000, maximal 50", 1000000, 50, 0, 0, {}, {}, {}, {}},
      {"1,000,000, maximal 32767, 100,000 ignored", 1000000, 32767, 100000, 0, {}, {}, {}, {}},
      {"10,000, maximal 50, 1,000,000 ignored", 10000, 50, 1000000, 0, {}, {}, {}, {}, false},
      {"10,000, maximal 50, 1,000,000 equal ignored", 10000, 50, 1000000, 0, {}, {}, {}, {}, true},
  };
  for (std::size_t i = 0; i < workloads.size(); ++i) {
    Workload& w = workloads[i];
    w.dir = root / std::to_string(i);
    for (int d = 0; d < w.depth; ++d) w.dir /= std::string(1, static_cast<char>('a' + d));
    fs::create_directories(w.dir);
    if (!brivalto::write_generated_history((w.dir / "outbound.his").string(), w.records) ||
        !brivalto::write_generated_history((w.dir / "inbound.his").string(), w.records)) {
      std::fprintf(stderr, "cannot write the histories in %s\n", w.dir.c_str());
      return 1;
    }
    write_config(w);
    run_once(tool_command(w));  // warms the page cache and makes the screens
    w.floor_arguments = floor_command(w);
    run_once(w.floor_arguments);
  }

  // Tool and floor swap places every round: whichever runs right after the
  // largest workload finds the file system still busy with it.
  for (int r = 0; r < runs; ++r) {
    for (Workload& w : workloads) {
      if (r % 2 == 0) {
        w.tool.push_back(run_once(tool_command(w)));
        w.floor.push_back(run_once(w.floor_arguments));
      } else {
        w.floor.push_back(run_once(w.floor_arguments));
        w.tool.push_back(run_once(tool_command(w)));
      }
    }
  }

  std::printf("%-42s %9s %9s %10s %13s %7s %9s\n", "records, settings", "tool ms", "floor ms",
              "tool/floor", "peak RSS KiB", "time x", "memory x");
  const double base_time = median_seconds(workloads.front().tool);
  const double base_rss = static_cast<double>(median_rss(workloads.front().tool));
  for (const Workload& w : workloads) {
    double tool = median_seconds(w.tool);
    double floor = median_seconds(w.floor);
    double rss = static_cast<double>(median_rss(w.tool));
    std::printf("%-42s %9.2f %9.2f %10.2f %13.0f %7.2f %9.2f\n", w.name.c_str(), tool * 1000.0,
                floor * 1000.0, tool / floor, rss, tool / base_time, rss / base_rss);
  }
  std::printf("(%d runs of each; time x and memory x relative to the first line)\n", runs);
  // A child's peak counts the memory of the process it was started from,
  // so no figure above can read below this one.
  struct rusage self {};
  getrusage(RUSAGE_SELF, &self);
  std::printf("(peak RSS reads at least the benchmark's own, %ld KiB)\n", self.ru_maxrss);
  fs::remove_all(root);
  return 0;
}
