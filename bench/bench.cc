// Whole-process benchmark: the tool on history files of growing length.
//
//   brivalto-bench [RUNS]
//
// Runs the built executable on histories of 100, 10,000 and 1,000,000
// records with maximal 50, taking turns between the sizes so that they are
// measured side by side, and prints the median wall time and peak resident
// memory of each size with its ratio to the smallest.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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

struct Sample {
  double seconds;
  long max_rss_kib;
};

void write_history(const fs::path& path, long records) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::string block;
  for (long i = 0; i < records; ++i) {
    brivalto::Call c;
    c.year = 2026;
    c.month = static_cast<int>(1 + i % 12);
    c.day = static_cast<int>(1 + i % 28);
    c.node = static_cast<int>(i % 1000);
    c.name = "Bench System " + std::to_string(i % 97);
    c.bytes_sent = i % 100000;
    c.bytes_received = i % 70000;
    block += brivalto::encode_call(c);
    if (block.size() >= (1u << 20)) {
      out << block;
      block.clear();
    }
  }
  out << block;
}

Sample run_once(const fs::path& dir) {
  std::string exe = BRIVALTO_EXE;
  std::string config = (dir / "bench.cfg").string();
  char* argv[] = {exe.data(), const_cast<char*>("-c"), config.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ) != 0) {
    std::perror("posix_spawn");
    std::exit(1);
  }
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  auto stop = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "run in %s failed with status %d\n", dir.c_str(), status);
    std::exit(1);
  }
  return {std::chrono::duration<double>(stop - start).count(), usage.ru_maxrss};
}

template <typename T>
T median(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 21;
  if (runs < 1) runs = 1;
  const long sizes[] = {100, 10000, 1000000};
  fs::path root = fs::temp_directory_path() / ("brivalto-bench-" + std::to_string(getpid()));
  std::vector<fs::path> dirs;
  for (long size : sizes) {
    fs::path dir = root / std::to_string(size);
    fs::create_directories(dir);
    write_history(dir / "outbound.his", size);
    write_history(dir / "inbound.his", size);
    std::ofstream cfg(dir / "bench.cfg", std::ios::binary);
    cfg << "pfad " << dir.string() << "/\r\nzeitraum 32767\r\nmaximal 50\r\n"
        << "outbound " << (dir / "out.ans").string() << "\r\ninbound " << (dir / "in.ans").string()
        << "\r\nbbs Bench Box\r\n";
    dirs.push_back(dir);
  }

  std::vector<std::vector<Sample>> samples(dirs.size());
  for (const fs::path& dir : dirs) run_once(dir);  // warm the page cache
  for (int r = 0; r < runs; ++r)
    for (std::size_t i = 0; i < dirs.size(); ++i) samples[i].push_back(run_once(dirs[i]));

  std::printf("%-10s %14s %14s %10s %10s\n", "records", "median ms", "peak RSS KiB", "time x",
              "memory x");
  double base_time = 0;
  double base_rss = 0;
  for (std::size_t i = 0; i < dirs.size(); ++i) {
    std::vector<double> times;
    std::vector<long> rss;
    for (const Sample& s : samples[i]) {
      times.push_back(s.seconds);
      rss.push_back(s.max_rss_kib);
    }
    double t = median(times);
    double m = static_cast<double>(median(rss));
    if (i == 0) {
      base_time = t;
      base_rss = m;
    }
    std::printf("%-10ld %14.3f %14.0f %10.2f %10.2f\n", sizes[i], t * 1000.0, m, t / base_time,
                m / base_rss);
  }
  std::printf("(%d runs per size)\n", runs);
  fs::remove_all(root);
  return 0;
}
