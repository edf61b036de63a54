// brivalto-floor: the durable work of a run and nothing else, the floor the
// benchmark measures the tool against.
//
//   brivalto-floor HISTORY OFFSET LENGTH SCREEN SIZE [HISTORY OFFSET LENGTH SCREEN SIZE]...
//
// For each screen in turn: read LENGTH bytes of HISTORY from OFFSET with one
// read (the records the tool lists), write SIZE bytes made from them to a
// temporary file beside SCREEN with one write, sync it, rename it over
// SCREEN and sync the directory, as the tool does.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool fail(const std::string& what) {
  std::perror(what.c_str());
  return false;
}

bool replace_screen(const char* history, long offset, long length, const std::string& screen,
                    long size) {
  std::vector<char> records(static_cast<std::size_t>(length));
  int in = ::open(history, O_RDONLY | O_CLOEXEC);
  if (in < 0) return fail(history);
  ssize_t got = ::pread(in, records.data(), records.size(), offset);
  ::close(in);
  if (got != length) return fail(history);

  // The screen's bytes are the records over and over: made from what was
  // read, at the speed of a memory copy.
  std::string bytes(static_cast<std::size_t>(size), ' ');
  for (std::size_t at = 0; !records.empty() && at < bytes.size(); at += records.size())
    bytes.replace(at, std::min(records.size(), bytes.size() - at), records.data(),
                  std::min(records.size(), bytes.size() - at));

  std::string temp = screen + ".floor.tmp";
  int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out < 0) return fail(temp);
  bool ok = ::write(out, bytes.data(), bytes.size()) == size && ::fsync(out) == 0;
  ok = ::close(out) == 0 && ok;
  if (!ok || ::rename(temp.c_str(), screen.c_str()) != 0) {
    ::unlink(temp.c_str());
    return fail(screen);
  }
  std::size_t slash = screen.rfind('/');
  std::string directory = slash == std::string::npos ? "." : screen.substr(0, slash);
  int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return fail(directory);
  ok = ::fsync(dir) == 0;
  ::close(dir);
  return ok || fail(directory);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6 || (argc - 1) % 5 != 0) {
    std::fprintf(stderr,
                 "usage: brivalto-floor HISTORY OFFSET LENGTH SCREEN SIZE "
                 "[HISTORY OFFSET LENGTH SCREEN SIZE]...\n");
    return 2;
  }
  for (int i = 1; i < argc; i += 5) {
    if (!replace_screen(argv[i], std::atol(argv[i + 1]), std::atol(argv[i + 2]), argv[i + 3],
                        std::atol(argv[i + 4])))
      return 1;
  }
  return 0;
}
