// The whole run from arbitrary bytes: the command line, the configuration
// file, both history files and today's date decide a call of the function
// main calls, against a captured console in a scratch directory. The console
// text, the exit status, both screens and the files left behind are held
// against what an independent reading of the same inputs gives (oracle.h).
//
// Input: kControl control bytes (missing ones are 0), then the fuzzed
// configuration lines, the outgoing history and the incoming history, the
// three parts separated by kSeparator. The configuration mixes a generated
// skeleton, whose paths all lie in the scratch directory, with the fuzzed
// lines, in which the path keywords are defaced so that no run can write
// anywhere else.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "app/run.h"
#include "captured_console.h"
#include "fuzz_support.h"
#include "oracle.h"

using namespace brivalto;
namespace oracle = brivalto::fuzz::oracle;

namespace {

constexpr std::size_t kControl = 26;
constexpr std::string_view kSeparator = "\x1E\x1E\x1E\x1E";

// What each control byte decides.
enum : std::size_t {
  kShape,         // command line: none, -c, a -c error, help, version, junk
  kShapeVariant,  // which spelling of it
  kYearLow,       // today
  kYearHigh,
  kMonth,
  kDay,
  kTodayMode,     // today as given, or a few days after a listed call
  kRecordPick,    // the call that today, zeitraum or an ignore entry is taken from
  kPathForm,      // pfad
  kOutboundForm,  // outbound screen file
  kInboundForm,   // inbound screen file
  // What exists beforehand: each history (bits 0-1 outgoing, 2-3 incoming) a
  // file, a file or with bit 7 a link to a device, missing, or a directory;
  // no sub directory (bit 4); no old outgoing or incoming screen (bits 5, 6).
  kFiles,
  kOmit,      // skeleton keywords left out (bits 0-5), skeleton placement (bits 6-7)
  kSpelling,  // keywords in capitals (bits 0-5), LF line ends (bit 6), pfad with a tab (bit 7)
  kPeriodLow,
  kPeriodHigh,
  kPeriodForm,
  kMaximumLow,
  kMaximumHigh,
  kMaximumForm,
  kBbsForm,
  kIgnoreCount,
  kIgnorePick,
  kIgnoreForm,
  kLineMode,  // fuzzed lines raw, keyed, or commented out
  kTame,      // calls dated near each other, months and days a little out of range
};
static_assert(kTame + 1 == kControl);

struct Input {
  unsigned char c[kControl] = {};
  std::string lines, outbound, inbound;
};

void put16(std::string& s, std::size_t at, int value) {
  s[at] = static_cast<char>(value & 0xFF);
  s[at + 1] = static_cast<char>(value >> 8 & 0xFF);
}

// Random 16-bit dates lie centuries apart; these lie within decades, with
// months from -13 to 13 and days from -20 to 49, which a calendar carries over.
void tame_dates(std::string& history) {
  for (std::size_t at = 0; at + 102 <= history.size(); at += 102) {
    const unsigned char* r = reinterpret_cast<const unsigned char*>(history.data() + at);
    put16(history, at, 1990 + r[0] % 50);
    put16(history, at + 2, r[2] % 27 - 13);
    put16(history, at + 4, r[4] % 70 - 20);
  }
}

Input split(const std::uint8_t* data, std::size_t size) {
  Input in;
  for (std::size_t i = 0; i < kControl && i < size; ++i) in.c[i] = data[i];
  std::string rest;
  if (size > kControl) rest.assign(reinterpret_cast<const char*>(data + kControl), size - kControl);
  std::string* parts[] = {&in.lines, &in.outbound, &in.inbound};
  for (std::size_t part = 0; part < 3; ++part) {
    std::size_t at = part < 2 ? rest.find(kSeparator) : std::string::npos;
    *parts[part] = rest.substr(0, at);
    if (at == std::string::npos) break;
    rest.erase(0, at + kSeparator.size());
  }
  if (in.c[kTame] & 1) {
    tame_dates(in.outbound);
    tame_dates(in.inbound);
  }
  return in;
}

int int16_of(unsigned char low, unsigned char high) {
  int v = low | high << 8;
  return v >= 0x8000 ? v - 0x10000 : v;
}

int clamp16(long long v) { return static_cast<int>(std::clamp(v, -32768LL, 32767LL)); }

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

// The paths as they stand in the configuration and the scratch directory.
std::string canonical(std::string path) {
  for (std::size_t at; (at = path.find("//")) != std::string::npos;) path.erase(at, 1);
  for (std::size_t at; (at = path.find("/./")) != std::string::npos;) path.erase(at, 2);
  return path;
}

// Today as a clock gives it: a real day of a year from 1900 to 2149, or a
// few days after a call, so that the age test meets its boundary.
oracle::Today choose_today(const Input& in) {
  const unsigned char* c = in.c;
  int year = 1900 + (c[kYearLow] | c[kYearHigh] << 8) % 250;
  int month = 1 + c[kMonth] % 12;
  oracle::Today today{year, month, 1 + c[kDay] % days_in_month(year, month)};
  std::vector<oracle::Call> calls = oracle::all_calls(in.outbound);
  if (c[kTodayMode] % 4 != 1 || calls.empty()) return today;
  const oracle::Call& call = calls[c[kRecordPick] % calls.size()];
  if (call.year < 1900 || call.year > 2149 || call.month < 1 || call.month > 12 || call.day < 1 ||
      call.day > days_in_month(call.year, call.month))
    return today;
  std::tm t{};
  t.tm_year = call.year - 1900;
  t.tm_mon = call.month - 1;
  t.tm_mday = call.day + c[kDay] % 5;
  std::time_t seconds = ::timegm(&t);
  std::tm later{};
  ::gmtime_r(&seconds, &later);
  return {later.tm_year + 1900, later.tm_mon + 1, later.tm_mday};
}

// A number value as an operator might write it, or mistype it.
std::string number_text(int value, unsigned char form) {
  switch (form % 7) {
    case 0:
      return std::to_string(value);
    case 1:
      return " " + std::to_string(value);
    case 2:
      return "\t" + std::to_string(value);
    case 3:
      return (value >= 0 ? "+" : "") + std::to_string(value) + " Tage";
    case 4:
      return value >= 0 ? "99999" : "-99999";
    case 5:
      return "abc";
    default:
      return "";
  }
}

struct Skeleton {
  std::vector<std::string> lines;  // without line ends
  std::string path_value;          // pfad as it will be stored
};

Skeleton make_skeleton(const Input& in, const std::string& work, const oracle::Today& today) {
  const unsigned char* c = in.c;
  auto keyword = [&](int index, const char* lower) {
    std::string word = lower;
    if (c[kSpelling] >> index & 1)
      for (char& ch : word) ch = static_cast<char>(ch - 'a' + 'A');
    return word;
  };

  Skeleton s;
  // pfad: the last form is longer than a piece, so it is cut where the
  // piece ends and the rest of the line, a comment, is skipped.
  std::string path;
  switch (c[kPathForm] % 6) {
    case 0:
      path = work + "/";
      break;
    case 1:
      path = work + "//";
      break;
    case 2:
      path = work + "/./";
      break;
    case 3:
      path = work + "/sub/";
      break;
    case 4:
      path = work + "/sub";
      break;
    default:
      path = work + "/" + std::string(78 - 5 - work.size() - 1, 'd') + ";/";
      break;
  }
  s.path_value = path.substr(0, 78 - 5);

  auto screen = [&](unsigned char form, bool outgoing) -> std::string {
    const char* own = outgoing ? "/out.ans" : "/in.ans";
    const char* other = outgoing ? "/in.ans" : "/out.ans";
    std::size_t keyword_length = outgoing ? 8 : 7;
    switch (form % 16) {
      case 0:
        return work + own;
      case 1:
        return work + other;
      case 2:
        return work + "/." + own;
      case 3:
        return "";
      case 4:
        return work + "/adir";
      case 5:
        return work + "/missing/x.ans";
      case 6:
        return s.path_value + "outbound.his";
      case 7:
        return s.path_value + "inbound.his";
      case 8:
        return work + "//outbound.his";
      case 9:
        return work + "/" + std::string(78 - keyword_length - 1 - work.size() - 1, 'x') + ";.ans";
      case 10:
        return work + "/sub/s.ans";
      case 11:
        return work + "/x.ans/";
      // Symbolic links, made before the run.
      case 12:
        return work + "/link.ans";
      case 13:
        return work + "/null.ans";
      case 14:
        return work + "/dangling.ans";
      default:
        return work + "/mailer.ans";
    }
  };

  std::vector<oracle::Call> calls = oracle::all_calls(in.outbound);
  int maximum = int16_of(c[kMaximumLow], c[kMaximumHigh]);
  if (c[kMaximumForm] % 4 == 1)
    maximum = clamp16(static_cast<long long>(calls.size()) + c[kMaximumForm] / 4 % 5 - 2);
  std::vector<oracle::Call> kept = oracle::considered(in.outbound, maximum);
  int period = int16_of(c[kPeriodLow], c[kPeriodHigh]);
  if (c[kPeriodForm] % 4 == 1 && !kept.empty()) {
    const oracle::Call& call = kept[c[kRecordPick] % kept.size()];
    period = clamp16(oracle::days_back(today, call) + c[kPeriodForm] / 4 % 3 - 1);
  }
  auto number_line = [&](int index, const char* word, int value, unsigned char form) {
    std::string line = keyword(index, word);
    if (form % 4 == 2) return line + " " + number_text(value, static_cast<unsigned char>(form / 4));
    if (form % 4 == 3) return form / 4 % 2 ? line + " " : line;
    return line + " " + std::to_string(value);
  };

  const std::string bbs_pattern = "Fuzz Box 0123456789abcdefghijklmnopqrstuvwxyz";
  std::string bbs = c[kBbsForm] >= 200 ? " Box" : bbs_pattern.substr(0, c[kBbsForm] % 41);

  std::string required[6] = {
      keyword(0, "pfad") + (c[kSpelling] & 0x80 ? "\t" : " ") + path,
      number_line(1, "zeitraum", period, c[kPeriodForm]),
      keyword(2, "outbound") + " " + screen(c[kOutboundForm], true),
      keyword(3, "inbound") + " " + screen(c[kInboundForm], false),
      number_line(4, "maximal", maximum, c[kMaximumForm]),
      keyword(5, "bbs") + " " + bbs,
  };
  for (int i = 0; i < 6; ++i)
    if (!(c[kOmit] >> i & 1)) s.lines.push_back(required[i]);

  // Ignore entries that meet the listed calls, and some that only nearly do.
  std::vector<oracle::Call> incoming = oracle::all_calls(in.inbound);
  for (int j = 0; j < c[kIgnoreCount] % 5; ++j) {
    int variant = c[kIgnoreForm] >> (2 * j) & 3;
    const std::vector<oracle::Call>& from = variant == 3 ? incoming : calls;
    if (from.empty()) continue;
    std::string entry =
        oracle::address(from[(c[kIgnorePick] + 7u * static_cast<unsigned>(j)) % from.size()]);
    if (variant == 1) entry += " ";   // hides nothing
    if (variant == 2) entry += ".0";  // nor does a zero point
    s.lines.push_back("ignore " + entry);
  }
  return s;
}

// Fuzzed lines with every path keyword defaced: only the skeleton names files.
std::vector<std::string> fuzzed_lines(const Input& in) {
  std::vector<std::string> lines;
  std::string rest = in.lines;
  while (!rest.empty()) {
    std::size_t lf = rest.find('\n');
    std::string line = rest.substr(0, lf);
    rest.erase(0, lf == std::string::npos ? rest.size() : lf + 1);
    std::string folded = oracle::lower_ascii(line);
    for (const char* word : {"pfad", "outbound", "inbound"})
      for (std::size_t at = 0; (at = folded.find(word, at)) != std::string::npos; ++at)
        line[at] = folded[at] = '#';
    switch (in.c[kLineMode] % 3) {
      case 1: {  // the first byte chooses a keyword
        static const char* const kPrefixes[] = {"",     ";",       "zeitraum ", "maximal ",
                                                "bbs ", "ignore ", "IGNORE ",   " "};
        if (line.empty()) break;
        const char* prefix = kPrefixes[static_cast<unsigned char>(line[0]) % 8];
        line = prefix + line.substr(1);
        break;
      }
      case 2:
        line = ";" + line;
        break;
      default:
        break;
    }
    lines.push_back(line);
  }
  return lines;
}

std::string config_text(const Input& in, const Skeleton& skeleton) {
  const std::string end = in.c[kSpelling] & 0x40 ? "\n" : "\r\n";
  std::vector<std::string> fuzzed = fuzzed_lines(in);
  std::string text;
  auto put = [&](const std::vector<std::string>& lines) {
    for (const std::string& line : lines) text += line + end;
  };
  switch (in.c[kOmit] >> 6) {
    case 0:
      put(skeleton.lines);
      put(fuzzed);
      break;
    case 1:
      put(fuzzed);
      put(skeleton.lines);
      break;
    case 2:
      for (std::size_t i = 0; i < std::max(fuzzed.size(), skeleton.lines.size()); ++i) {
        if (i < skeleton.lines.size()) text += skeleton.lines[i] + end;
        if (i < fuzzed.size()) text += fuzzed[i] + end;
      }
      break;
    default:
      put(skeleton.lines);
      put(fuzzed);
      put(skeleton.lines);
      break;
  }
  return text;
}

bool is_regular(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_directory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Where the links from a path end (the links made here are absolute).
std::string resolved(std::string path) {
  std::error_code error;
  for (int hop = 0; hop < 40 && std::filesystem::is_symlink(path, error); ++hop)
    path = canonical(std::filesystem::read_symlink(path, error).string());
  return path;
}

std::optional<std::string> content(const std::string& path) {
  if (!is_regular(path)) return std::nullopt;
  return fuzz::read_bytes(path);
}

// The console texts, as the operator reads them.
// clang-format off
const std::string kBanner =
    "\r\n\r\nBrivalto v1.11.970905\r\n"
    "(C) 1997 Quorvelandimarsk. Alle Rechte vorbehalten.\r\n"
    "Freeware: Weitergabe nur unver\x84" "ndert und kostenlos.\r\n";
const std::string kHelp = kBanner +
    "\r\n\r\n\r\n"
    "Syntax:\r\n"
    "        BRIVALTO   [-c <Datei>]   [-h]   [-?]   [-v]\r\n"
    "\r\n"
    "           <Datei>    Pfad UND Dateiname eines Brivalto-Konfigurationsfiles\r\n"
    "                      Ohne Angabe von -c wird standartm\x84\xe1" "ig BRIVALTO.CFG\r\n"
    "                      verwendet.\r\n"
    "\r\n"
    "            -h  -?    Diese Hilfe anzeigen\r\n"
    "            -v        Versionsinformationen und Autorkontakt\r\n"
    "\r\n\r\n";
const std::string kFailed = "Konfigurations-Fehler - beendet";
const std::string kConfigUnreadable = "\r\n!!! Fehler beim \x99" "ffnen der Konfigurationsdatei:\r\n    ";
const std::string kOpening = "      \x99" "ffne:    ";
const std::string kClosing = "      Schlie\xe1" "e: ";
const std::string kClosingUnindented = "Schlie\xe1" "e: ";
const std::string kCannotOpen = "!!! Kann Datei ";
const std::string kCannotOpenEnd = " nicht \x94" "ffnen\r\n";
// clang-format on

std::vector<std::string> arguments_of(const Input& in, const std::string& work) {
  const std::string config = work + "/BRIVALTO.CFG";
  unsigned char v = in.c[kShapeVariant];
  switch (in.c[kShape] % 8) {
    case 0:
      return {};
    case 1:
    case 2:
    case 3: {
      static const char* const kOptions[] = {"-c", "/c", "xc", "-config"};
      return {kOptions[v % 4], config};
    }
    case 4:
      switch (v % 5) {
        case 0:
          return {"-c"};
        case 1:
          return {"-c", config, "extra"};
        case 2:
          return {"-c", work + "/missing.cfg"};
        case 3:
          return {"-c", work + "/adir"};
        default:
          return {"-C", config};
      }
    case 5:
      switch (v % 5) {
        case 0:
          return {"-h"};
        case 1:
          return {"-?"};
        case 2:
          return {"/h", "x"};
        case 3:
          return {"-help", "-c", "y"};
        default:
          return {"Xh"};
      }
    case 6:
      switch (v % 3) {
        case 0:
          return {"-v"};
        case 1:
          return {"-verbose"};
        default:
          return {"/v", "-h"};
      }
    default: {
      // A first argument of up to three arbitrary bytes (no NUL, as in argv).
      std::string junk;
      for (std::size_t i = 0; i < v % 4u; ++i)
        junk += static_cast<char>(in.c[kYearLow + i] == 0 ? '-' : in.c[kYearLow + i]);
      if (v & 4) return {junk, "a", "b"};
      return {junk};
    }
  }
}

struct Files {
  std::map<std::string, std::optional<std::string>> expected;  // canonical path: content
  void track(const std::string& path) {
    if (!path.empty()) expected.emplace(canonical(path), content(canonical(path)));
  }
};

// What one direction prints and writes; false after a file failure.
bool expect_direction(bool outgoing, const oracle::Config& config, const oracle::Today& today,
                      std::string& text, Files& files) {
  const std::string history = config.path + (outgoing ? "outbound.his" : "inbound.his");
  const std::string& screen = outgoing ? config.outbound : config.inbound;
  text += kOpening + history + "\r\n";
  if (!is_regular(canonical(history))) {
    text += kCannotOpen + history + kCannotOpenEnd;
    return false;
  }
  text += kOpening + screen + "\r\n";
  const std::string place = canonical(screen);
  // A link is kept and the file it ends at replaced, or a device written.
  const std::string target = resolved(place);
  const std::string parent =
      target.substr(0, target.rfind('/') == std::string::npos ? 0 : target.rfind('/'));
  bool mailer_file = target == canonical(config.path + "outbound.his") ||
                     target == canonical(config.path + "inbound.his");
  bool can_create = !screen.empty() && screen.back() != '/' && !mailer_file &&
                    is_directory(parent) && !is_directory(target);
  if (!can_create) {
    text += kCannotOpen + screen + kCannotOpenEnd;
    text += kClosingUnindented + history + "\r\n";
    return false;
  }
  text += kClosing + history + "\r\n";
  text += kClosing + screen + "\r\n";
  const std::string calls = fuzz::read_bytes(canonical(history));
  struct stat st;
  if (is_regular(target) || ::stat(target.c_str(), &st) != 0)
    files.expected[place] = oracle::screen(outgoing, calls, config, today).bytes;
  else
    files.expected[place] = std::nullopt;  // a device
  return true;
}

// No temporary screen file, or anything else hidden, stays behind.
void check_no_hidden_files(const std::string& work) {
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator it(work, error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().filename().string().front() == '.') {
      std::fprintf(stderr, "left behind: %s\n", it->path().c_str());
      fuzz::check(false, "no hidden file is left behind");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Input in = split(data, size);
  const std::string work = fuzz::scratch_directory() + "/w";
  const std::vector<std::string> arguments = arguments_of(in, work);
  // Without arguments the run reads BRIVALTO.CFG in the current directory:
  // only its absence can be tried, or some real configuration would be run.
  struct stat st;
  if (arguments.empty() && ::lstat("BRIVALTO.CFG", &st) == 0) return 0;

  const oracle::Today today = choose_today(in);
  const Skeleton skeleton = make_skeleton(in, work, today);
  const std::string text = config_text(in, skeleton);
  const oracle::Config config = oracle::read_config(text);
  // Every file the run may write lies in the scratch directory.
  for (const std::string* path : {&config.path, &config.outbound, &config.inbound})
    fuzz::check(path->empty() ||
                    (path->rfind(work + "/", 0) == 0 && path->find("/../") == std::string::npos),
                "the configuration names only files in the scratch directory");

  std::error_code ignored;
  std::filesystem::remove_all(work, ignored);
  std::filesystem::create_directory(work, ignored);
  std::filesystem::create_directory(work + "/adir", ignored);
  if (!(in.c[kFiles] & 0x10)) std::filesystem::create_directory(work + "/sub", ignored);
  if (!(in.c[kFiles] & 0x20)) fuzz::write_bytes(work + "/out.ans", "old outgoing screen\r\n");
  if (!(in.c[kFiles] & 0x40)) fuzz::write_bytes(work + "/in.ans", "old incoming screen\r\n");
  fuzz::write_bytes(work + "/BRIVALTO.CFG", text);
  std::vector<std::pair<std::string, std::string>> links = {
      {work + "/link.ans", work + "/target.ans"},
      {work + "/null.ans", "/dev/null"},
      {work + "/dangling.ans", work + "/missing/x.ans"}};
  if (!config.path.empty())
    links.emplace_back(work + "/mailer.ans", canonical(config.path + "outbound.his"));
  for (const auto& [link, to] : links) std::filesystem::create_symlink(to, link, ignored);
  if (!config.path.empty()) {
    const std::pair<const char*, const std::string*> histories[] = {{"outbound.his", &in.outbound},
                                                                    {"inbound.his", &in.inbound}};
    for (int i = 0; i < 2; ++i) {
      const std::string path = canonical(config.path + histories[i].first);
      switch (in.c[kFiles] >> (2 * i) & 3) {
        case 2:
          break;  // missing
        case 3:
          std::filesystem::create_directory(path, ignored);
          break;
        case 1:  // or a link to a device, which is no history either
          if (in.c[kFiles] & 0x80) {
            std::filesystem::create_symlink("/dev/null", path, ignored);
            break;
          }
          [[fallthrough]];
        default:
          if (is_directory(path.substr(0, path.rfind('/'))))
            fuzz::write_bytes(path, *histories[i].second);
          break;
      }
    }
  }
  Files files;
  for (const std::string& path :
       {work + "/out.ans", work + "/in.ans", config.outbound, config.inbound})
    files.track(path);
  if (!config.path.empty()) {
    files.track(config.path + "outbound.his");
    files.track(config.path + "inbound.his");
  }

  // What the inputs imply, before the run changes anything.
  std::string expected;
  int status = 0;
  int clears = 0;
  const std::string first = arguments.empty() ? "" : arguments[0];
  const char second = first.size() >= 2 ? first[1] : '\0';
  if (!arguments.empty() && (second == 'h' || second == '?')) {
    expected = kHelp;
    clears = 1;
  } else if (!arguments.empty() && second == 'v') {
    expected = "";  // checked by its frame below
    clears = 1;
  } else if (!arguments.empty() && second == 'c' && arguments.size() != 2) {
    expected = "-c ohne Angabe eines Konfigurationsfiles verwendet!\r\n";
    status = 2;
  } else if (!arguments.empty() && second != 'c') {
    expected = "Unbekannter Parameter: " + first + "\r\nBRIVALTO -?   zeigt eine Kurzhilfe an\r\n";
    status = 2;
  } else {
    const std::string file = arguments.empty() ? "BRIVALTO.CFG" : arguments[1];
    if (!arguments.empty()) expected += "   Verwende Konfigurationsfile: " + file + "\r\n";
    expected += "Starte...\r\n";
    if (!is_regular(file)) {
      expected += kConfigUnreadable + file + "\r\n\r\n" + kFailed;
      status = 1;
    } else if (!config.ok) {
      expected += config.console + kFailed;
      status = 1;
    } else {
      expected += config.console;
      expected += "\r\n   Erzeuge Outbound-Statistik\r\n";
      if (!expect_direction(true, config, today, expected, files)) {
        status = 3;
      } else {
        expected += "   Erzeuge Inbound-Statistik\r\n";
        if (!expect_direction(false, config, today, expected, files))
          status = 3;
        else
          expected += "Fertig\r\n";
      }
    }
  }

  CapturedConsole console;
  const Date date{static_cast<std::int16_t>(today.year), static_cast<std::int16_t>(today.month),
                  static_cast<std::int16_t>(today.day)};
  const int exit_status = run(arguments, date, console);

  if (clears == 1 && second == 'v') {
    fuzz::check(
        console.text.rfind(kBanner + "\r\n          Autor: Quorvelandimarsk\r\n", 0) == 0 &&
            std::string_view(console.text)
                .ends_with(
                    "          per Filerequest (XA)        Magic: BRIVALTO\r\n\r\n\r\n\r\n\r\n"),
        "the version screen");
  } else {
    fuzz::check_equal(expected, console.text, "the console shows what the inputs imply");
  }
  fuzz::check(console.clears == clears, "only help and version clear the screen");
  if (exit_status != status)
    std::fprintf(stderr, "exit status %d, expected %d\n", exit_status, status);
  fuzz::check(exit_status == status, "the exit status");
  for (const auto& [path, want] : files.expected) {
    std::optional<std::string> got = content(path);
    if (want && got) fuzz::check_equal(*want, *got, path.c_str());
    if (want.has_value() != got.has_value()) std::fprintf(stderr, "%s\n", path.c_str());
    fuzz::check(want.has_value() == got.has_value(), "a file is there exactly when it should be");
  }
  check_no_hidden_files(work);
  for (const auto& [link, to] : links)
    fuzz::check(std::filesystem::is_symlink(link, ignored) &&
                    std::filesystem::read_symlink(link, ignored) == to,
                "a link stays the link it was");
  return 0;
}
