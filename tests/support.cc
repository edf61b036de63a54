/*
 * Sets up what the tests work on and takes it down again: scratch directories, a changed current
 * directory or time zone, whole files read and written, and a complete mailer fixture. Scope
 * objects change something outside the test in their constructor and undo it in their destructor,
 * so they must be destroyed in reverse order of creation. Mailbox builds on a TempDir, which must
 * outlive its use, and fills it with encoded sample calls and a configuration pointing at them.
 * Other helpers run the tool's own writing code in a run of their own, or make and recognise the
 * names of its temporary files.
 */
#include "support.h"

#ifdef _WIN32
#include "platform/windows_preamble_win32.h"
#else
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "files/replacing_file.h"
#include "files/run_files.h"
#include "platform/file_system.h"
#include "stats/write_statistics.h"

namespace brivalto::testing {

TempDir::TempDir() {
  // A short name: the fixtures' paths go into configuration lines, which
  // are read in pieces of 78 characters.
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device random;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "brivalto-test.";
    // Takes the lowest four bits first, eight times: 0x1234abcd becomes "dcba4321".
    for (unsigned bits = random(), i = 0; i < 8; ++i, bits >>= 4) name += kHex[bits & 0x0F];
    const std::filesystem::path candidate = base / name;
    // False means the directory was already there, so path_ only ever names one this object made,
    // and the destructor deletes no other. Failures of another kind throw at once instead of using
    // up the attempts.
    if (std::filesystem::create_directory(candidate)) {
      std::filesystem::permissions(candidate, std::filesystem::perms::owner_all);
      path_ = candidate.string();
      return;
    }
  }
  throw std::runtime_error("no temporary directory");
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// The old directory is saved before the change. If the change throws, no destructor runs and none
// is needed.
InDirectory::InDirectory(const std::string& directory) : saved_(std::filesystem::current_path()) {
  std::filesystem::current_path(directory);
}

InDirectory::~InDirectory() {
  std::error_code ignored;  // a destructor must not throw; the next test would see it anyway
  std::filesystem::current_path(saved_, ignored);
}

void write_file(const std::string& path, std::string_view bytes) {
  // Binary mode keeps "\r\n" and bytes above 0x7F as given on Windows too.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  // An empty file sets the fail bit of s here, which does no harm: str() still returns "".
  s << in.rdbuf();
  return s.str();
}

bool brivalto_test_account(unsigned& user, unsigned& group) {
  const std::string accounts = read_file("/etc/passwd");
  // The newline put in front lets the first line match too, and shifts positions by one, so `at`
  // is where the name itself starts in accounts. In "a:b\nbrivalto-test:" the match is at 4, and
  // so is the name.
  const std::size_t at = ("\n" + accounts).find("\nbrivalto-test:");
  if (at == std::string::npos) return false;
  const std::size_t end = accounts.find('\n', at);
  const std::string line = accounts.substr(at, end == std::string::npos ? end : end - at);
  std::vector<std::string> fields;
  // Splits at every colon and keeps empty fields, so the numbers stay at indexes 2 and 3:
  // "brivalto-test:x:1001:1002::/home" gives 1001 and 1002.
  for (std::size_t from = 0;;) {
    const std::size_t colon = line.find(':', from);
    fields.push_back(line.substr(from, colon == std::string::npos ? colon : colon - from));
    if (colon == std::string::npos) break;
    from = colon + 1;
  }
  if (fields.size() < 4) return false;
  user = static_cast<unsigned>(std::stoul(fields[2]));
  group = static_cast<unsigned>(std::stoul(fields[3]));
  return true;
}

bool exists(const std::string& path) {
  std::error_code ignored;
  // Does not follow links, so a symbolic link counts as there even when its target is gone.
  return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

unsigned long long file_identity(const std::string& path) {
#ifdef _WIN32
  HANDLE h = ::CreateFileW(std::filesystem::path(path).wstring().c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  BY_HANDLE_FILE_INFORMATION info = {};
  const bool ok = ::GetFileInformationByHandle(h, &info);
  ::CloseHandle(h);
  // Widened before the shift, which would otherwise push a 32-bit value out entirely: high 1 and
  // low 2 give 0x100000002.
  return ok ? (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow : 0;
#else
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<unsigned long long>(st.st_ino) : 0;
#endif
}

#ifndef _WIN32
ScopedTimeZone::ScopedTimeZone(const char* zone) {
  const char* saved = std::getenv("TZ");
  had_ = saved != nullptr;
  // Copied now, because setenv may invalidate the pointer getenv returned. had_ keeps an unset TZ
  // apart from an empty one, which mean different zones.
  if (had_) old_ = saved;
  ::setenv("TZ", zone, 1);
  ::tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
  if (had_)
    ::setenv("TZ", old_.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}
#endif

std::vector<std::string> list_dir(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path))
    names.push_back(entry.path().filename().string());
  // The iterator's order is unspecified; sorting lets tests compare whole lists.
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
  // Rewrites the whole file from the members as they are now, so a test can change a screen's path
  // and call this again. Lines in `extra` need their own "\r\n".
  write_file(config, "pfad " + mailer + "\r\nzeitraum " + std::to_string(period) + "\r\nmaximal " +
                         std::to_string(maximum) + "\r\noutbound " + outbound_screen +
                         "\r\ninbound " + inbound_screen + "\r\nbbs Test Box\r\n" + extra);
}

bool replace(const std::string& path, const std::string& content,
             const std::vector<std::string>& protected_paths) {
  files::RunFiles run(platform::system_file_system());
  // Protected paths are registered before the file is opened.
  for (const std::string& other : protected_paths)
    run.never_write(other, platform::Failure::kScreenIsMailerFile);
  files::ReplacingFile file(run);
  if (!file.open(path)) return false;
  file.write(content);
  return file.commit();
}

bool write_screen_alone(Direction direction, const config::Settings& settings, const Date& today,
                        console::Console& console, platform::FileSystem& fs) {
  files::RunFiles run(fs);
  keep_from_screens(settings, "", run);
  const ListingRule listing(settings, today);
  return write_statistics(direction, {settings, today, listing}, console, run);
}

HistoryRecord decoded(const Call& call) {
  // Going through the encoded bytes gives the values as the format stores them, not as the test
  // set them.
  std::string bytes = encode_call(call);
  return decode_history_record(reinterpret_cast<const unsigned char*>(bytes.data()));
}

std::vector<Call> sample_calls(int count) {
  std::vector<Call> calls;
  for (int i = 0; i < count; ++i) {
    Call c;
    c.year = 2026;
    c.month = 12;
    // Values grow with i, so that calls can be told apart: i = 2 gives day 3, 03:12, node 7,
    // "System 2", duration 180, 3072 bytes sent and 6144 received. Beyond 31 calls the day would
    // leave December.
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

std::string temporary_name(const std::string& screen, const std::string& hex) {
  return "." + screen + "." + hex + ".tmp";
}

bool is_temporary_name(const std::string& name, const std::string& screen) {
  const std::string prefix = "." + screen + ".";
  static const std::regex suffix("[0-9a-f]{24}\\.tmp");
  // The prefix is compared as plain text, so the dot in "out.ans" matches only a dot. The pattern
  // must match all the rest, which rules out anything after ".tmp".
  return name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
         std::regex_match(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                          suffix);
}

std::vector<std::string> temporaries_in(const std::string& directory, const std::string& screen) {
  std::vector<std::string> found;
  // A name that vanishes after the listing is passed over instead of throwing; links and
  // directories with a fitting name are not counted either.
  std::error_code not_told;
  for (const std::string& name : list_dir(directory))
    if (is_temporary_name(name, screen) &&
        std::filesystem::is_regular_file(
            std::filesystem::symlink_status(directory + "/" + name, not_told)))
      found.push_back(name);
  return found;
}

// Each flag agrees with is_temporary_name. The last entry is the subtle one: for "out.ans" it
// begins with ".out.ans." as a leftover does, and only the "x." before the digits gives it away.
std::vector<LeftoverName> leftover_names(const std::string& screen) {
  const std::string hex = "0123456789abcdef01234567";
  return {
      {temporary_name(screen, hex), true, "digits 0 to 7"},
      {temporary_name(screen, "fedcba9876543210aaaaaaaa"), true, "digits 8 to f"},
      {temporary_name(screen, hex.substr(1)), false, "a digit short"},
      {temporary_name(screen, hex + "8"), false, "a digit more"},
      // Not a leftover's name in other letter case, which names the same
      // file where names compare so.
      {temporary_name(screen, "ABCDEF0123456789ABCDEF01"), false, "capital digits"},
      {temporary_name(screen, "0123456789abcdefg1234567"), false, "not a digit"},
      {temporary_name(screen, hex) + "2", false, "another ending"},
      {temporary_name(screen, hex) + "~", false, "a backup's ending"},
      {"." + screen + "." + hex, false, "no ending"},
      {screen + "." + hex + ".tmp", false, "no dot in front"},
      // The same length as a leftover's name, one character of its form off.
      {"x" + screen + "." + hex + ".tmp", false, "another character in front"},
      {"." + screen + "x" + hex + ".tmp", false, "another character before the digits"},
      {"." + screen + "." + hex + "xtmp", false, "another character before the ending"},
      {"." + screen + "." + hex + ".tmq", false, "another ending of the same length"},
      {temporary_name("x" + screen, hex), false, "another screen's"},
      {temporary_name(screen + ".x", hex), false, "the screen " + screen + ".x's"},
  };
}

}  // namespace brivalto::testing
