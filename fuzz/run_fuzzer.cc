// The whole run from arbitrary bytes: the command line, the configuration
// file, both history files, today's date and a failing file-system call
// decide a call of the function main calls, against a captured console and a
// file system in memory. The console text, standard error, the exit status,
// both screens and the files left behind are held against what an
// independent reading of the same inputs gives (oracle.h). A preview
// (--vorschau -c FILE) must put the screens a run would write on standard
// output and leave every file as it was.
//
// Input: kControl control bytes (missing ones are 0), then the fuzzed
// configuration lines, the outgoing history and the incoming history, the
// three parts separated by kSeparator. The configuration mixes a generated
// skeleton, whose paths all lie in the work directory, with the fuzzed
// lines, in which the path keywords are defaced so that only files whose
// fate the oracle knows are named.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/preview_program.h"
#include "app/run.h"
#include "captured_console.h"
#include "fake_file_system.h"
#include "fuzz_support.h"
#include "oracle.h"

using namespace brivalto;
namespace oracle = brivalto::fuzz::oracle;

namespace {

constexpr std::size_t kControl = 29;
constexpr std::string_view kSeparator = "\x1E\x1E\x1E\x1E";

// What each control byte decides.
enum : std::size_t {
  kShape,         // command line: none, -c, a -c error, help, version, junk
  kShapeVariant,  // which spelling of it; with none, bit 0: BRIVALTO.CFG exists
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
  kFault,     // the call that fails: none, create, write, sync, rename or read
  kFaultOn,   // on which file: bit 0 the screen (outgoing, incoming); for a read,
              // the configuration or a history
  kFaultWhy,  // its reason
};
static_assert(kFaultWhy + 1 == kControl);

struct Input {
  unsigned char c[kControl] = {};
  std::string lines, outbound, inbound;
  // The calls of each history, read once.
  std::vector<oracle::Call> outbound_calls, inbound_calls;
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
  in.outbound_calls = oracle::all_calls(in.outbound);
  in.inbound_calls = oracle::all_calls(in.inbound);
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

// The paths as they stand in the configuration and the file system.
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
  const std::vector<oracle::Call>& calls = in.outbound_calls;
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

  const std::vector<oracle::Call>& calls = in.outbound_calls;
  int maximum = int16_of(c[kMaximumLow], c[kMaximumHigh]);
  if (c[kMaximumForm] % 4 == 1)
    maximum = clamp16(static_cast<long long>(calls.size()) + c[kMaximumForm] / 4 % 5 - 2);
  // The calls considered are the last `maximum` ones.
  const std::size_t kept =
      maximum <= 0 ? 0 : std::min(static_cast<std::size_t>(maximum), calls.size());
  int period = int16_of(c[kPeriodLow], c[kPeriodHigh]);
  if (c[kPeriodForm] % 4 == 1 && kept > 0) {
    const oracle::Call& call = calls[calls.size() - kept + c[kRecordPick] % kept];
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
    if (!(c[kOmit] >> i & 1)) s.lines.push_back(std::move(required[i]));

  // Ignore entries that meet the listed calls, and some that only nearly do.
  const std::vector<oracle::Call>& incoming = in.inbound_calls;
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
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string config_text(const Input& in, const Skeleton& skeleton) {
  const std::string end = in.c[kSpelling] & 0x40 ? "\n" : "\r\n";
  std::vector<std::string> fuzzed = fuzzed_lines(in);
  std::string text;
  auto put = [&](const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      text += line;
      text += end;
    }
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
        if (i < skeleton.lines.size()) (text += skeleton.lines[i]) += end;
        if (i < fuzzed.size()) (text += fuzzed[i]) += end;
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

using testing::FakeFileSystem;
using Step = FakeFileSystem::Step;

// The world the run meets: a file system in memory, set up before the run and
// looked at after it. Links are made here, absolute, and followed here.
struct World {
  FakeFileSystem fs;

  std::string resolved(std::string path) const {
    for (int hop = 0; hop < 40; ++hop) {
      const std::string* to = fs.link_of(path);
      if (to == nullptr) break;
      path = canonical(*to);
    }
    return path;
  }
  platform::FileKind kind(const std::string& path) { return fs.kind(path); }
  bool is_regular(const std::string& path) { return kind(path) == platform::FileKind::kRegular; }
  bool is_directory(const std::string& path) {
    return kind(path) == platform::FileKind::kDirectory;
  }
  // The content of the regular file the path ends at, or null.
  const std::string* content(const std::string& path) const {
    return fs.content_of(resolved(canonical(path)));
  }
};

std::string parent_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

// The console texts, as the operator reads them.
// clang-format off
const std::string kBanner =
    "\r\n\r\nBrivalto v1.11.970905\r\n"
    "(C) 2026 the Brivalto developers. Freie Software unter der MIT-Lizenz:\r\n"
    "Nutzen, \x8e" "ndern und Weitergeben erlaubt, ohne jede Gew\x84" "hrleistung.\r\n";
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
const std::string kReading = "   Konfiguration einlesen\r\n";
const std::string kConfigUnreadable = "\r\n!!! Fehler beim \x99" "ffnen der Konfigurationsdatei:\r\n    ";
const std::string kOpening = "      \x99" "ffne:    ";
const std::string kClosing = "      Schlie\xe1" "e: ";
const std::string kClosingUnindented = "Schlie\xe1" "e: ";
const std::string kCannotOpen = "!!! Kann Datei ";
const std::string kCannotOpenEnd = " nicht \x94" "ffnen\r\n";
const std::string kWriteFailed = "!!! Fehler beim Schreiben der Datei ";
const std::string kReadFailed = "!!! Fehler beim Lesen der Datei ";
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
      if (v & 8) return {"--vorschau", "-c", config};
      // A first argument of up to three arbitrary bytes (no NUL, as in argv).
      std::string junk;
      for (std::size_t i = 0; i < v % 4u; ++i)
        junk += static_cast<char>(in.c[kYearLow + i] == 0 ? '-' : in.c[kYearLow + i]);
      if (v & 4) return {junk, "a", "b"};
      return {junk};
    }
  }
}

// The failing call the input asks for. It is aimed at a path, and fails the
// first call of its step on a path that begins with it, whichever direction
// makes that call.
struct Fault {
  enum Kind { kNone, kCreate, kWrite, kSync, kReplace, kRead } kind = kNone;
  int on = 0;  // screens: 0 outgoing, 1 incoming; reads: 0 configuration, 1, 2 a history
  oracle::Reason why = oracle::Reason::kOther;
  std::string path;    // what it is aimed at, set once the configuration is known
  bool fired = false;  // as the oracle reckons
};

Fault fault_of(const Input& in) {
  Fault f;
  static const Fault::Kind kKinds[8] = {Fault::kNone,  Fault::kCreate,  Fault::kWrite,
                                        Fault::kSync,  Fault::kReplace, Fault::kRead,
                                        Fault::kWrite, Fault::kNone};
  f.kind = kKinds[in.c[kFault] % 8];
  f.on = f.kind == Fault::kRead ? in.c[kFaultOn] % 3 : in.c[kFaultOn] & 1;
  f.why = static_cast<oracle::Reason>(in.c[kFaultWhy] % oracle::kReasonCount);
  return f;
}

// The system's name for a reason; the oracle keeps its own words for each.
platform::Failure failure_of(oracle::Reason why) {
  using platform::Failure;
  using R = oracle::Reason;
  switch (why) {
    case R::kNotFound:
      return Failure::kNotFound;
    case R::kAccessDenied:
      return Failure::kAccessDenied;
    case R::kDirectoryAccessDenied:
      return Failure::kDirectoryAccessDenied;
    case R::kIsDirectory:
      return Failure::kIsDirectory;
    case R::kNotADirectory:
      return Failure::kNotADirectory;
    case R::kNotRegularFile:
      return Failure::kNotRegularFile;
    case R::kProtected:
      return Failure::kProtected;
    case R::kFifoWithoutReader:
      return Failure::kFifoWithoutReader;
    case R::kInUse:
      return Failure::kInUse;
    case R::kInvalidName:
      return Failure::kInvalidName;
    case R::kDiskFull:
      return Failure::kDiskFull;
    case R::kFileTooLarge:
      return Failure::kFileTooLarge;
    case R::kReadOnlyFileSystem:
      return Failure::kReadOnlyFileSystem;
    case R::kIoError:
      return Failure::kIoError;
    case R::kNameTooLong:
      return Failure::kNameTooLong;
    case R::kLinkLoop:
      return Failure::kLinkLoop;
    case R::kNoName:
      return Failure::kNoName;
    case R::kExists:
      return Failure::kExists;
    case R::kOther:
      return Failure::kOther;
  }
  return Failure::kOther;
}

Step step_of(Fault::Kind kind) {
  switch (kind) {
    case Fault::kCreate:
      return Step::kCreate;
    case Fault::kWrite:
      return Step::kWrite;
    case Fault::kSync:
      return Step::kSync;
    case Fault::kReplace:
      return Step::kReplace;
    default:
      return Step::kRead;
  }
}

// Where a screen ends up: the file its links end at, which a temporary file
// beside it replaces, or a device written as it is.
struct ScreenPlace {
  std::string target;
  bool device = false;
  // The path a written file has: the device, or the beginning of the
  // temporary file's name (".NAME." and then random digits).
  std::string written() const {
    if (device) return target;
    std::size_t slash = target.rfind('/');
    return target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".";
  }
};

ScreenPlace place_of(World& world, const std::string& screen) {
  ScreenPlace p;
  p.target = world.resolved(canonical(screen));
  platform::FileKind kind = world.kind(p.target);
  p.device = kind != platform::FileKind::kRegular && kind != platform::FileKind::kMissing;
  return p;
}

// Whether the fault is due at this call: the first one of its kind on a
// path that begins with the one it is aimed at. For a temporary file the
// path given is the beginning of its name, which its random digits follow.
bool due(Fault& fault, Fault::Kind kind, const std::string& path) {
  if (fault.kind != kind || fault.fired || path.rfind(fault.path, 0) != 0) return false;
  fault.fired = true;
  return true;
}

// Appends the pieces, without a temporary for each step.
void append(std::string& text, std::initializer_list<std::string_view> pieces) {
  for (std::string_view piece : pieces) text += piece;
}

struct Expected {
  std::string text;    // standard output
  std::string reason;  // the last line on standard error, when known
  int status = 0;
  std::map<std::string, std::optional<std::string>> files;  // canonical path: content
  std::vector<std::string> empty_hints;  // for each screen written that lists no call
  // A preview's standard error: the run's failure messages, and a line for
  // each screen shown.
  std::vector<std::string> messages;
  std::vector<std::string> summaries;
};

// "12 von 50 Anrufen", in words of its own.
std::string listed_of(long listed, long considered, long held) {
  std::string words = std::to_string(listed);
  if (considered == held || considered == 0)
    words += " von " + std::to_string(held) + (held == 1 ? " Anruf" : " Anrufen");
  else if (considered == 1)
    words += " vom letzten der " + std::to_string(held) + " Anrufe";
  else
    words += " von den letzten " + std::to_string(considered) + " der " + std::to_string(held) +
             " Anrufe";
  return words;
}

std::string days_of(int period) {
  return std::to_string(period) + (period == 1 || period == -1 ? " Tag" : " Tage");
}

// What a screen makes of its history's calls, counted apart from the tool.
struct Counts {
  long held = 0, considered = 0, listed = 0, ignored = 0, too_old = 0;
};

Counts counts_of(const std::string& calls, const oracle::Config& config,
                 const oracle::Today& today) {
  Counts n;
  n.held = std::max(static_cast<long>(calls.size() / 102) - 1, 0L);
  const std::vector<oracle::Call> considered = oracle::considered(calls, config.maximum);
  n.considered = static_cast<long>(considered.size());
  for (const oracle::Call& c : considered) {
    const std::string a = oracle::address(c);
    if (std::find(config.ignore.begin(), config.ignore.end(), a) != config.ignore.end())
      ++n.ignored;
    else if (oracle::days_back(today, c) > config.period)
      ++n.too_old;
    else
      ++n.listed;
  }
  return n;
}

// Why a screen lists no call, in words of its own: the calls the file held
// after its first record, the last `maximal` of them considered, each left
// out by an ignore entry first and then by its age.
std::string empty_screen_hint(const std::string& history, const std::string& calls,
                              const oracle::Config& config, const oracle::Today& today) {
  const Counts n = counts_of(calls, config, today);
  std::string line =
      "   Hinweis: " + listed_of(0, n.considered, n.held) + " aus " + history + " gelistet: ";
  if (n.held == 0) {
    line += "die Datei hat keinen Anruf nach dem ersten Datensatz, der nie gelistet wird";
  } else if (n.considered == 0) {
    line += "maximal ist " + std::to_string(config.maximum);
  } else {
    if (n.too_old > 0)
      line += std::to_string(n.too_old) + (n.too_old == 1 ? " liegt" : " liegen") +
              " weiter zur\x81"
              "ck als " +
              days_of(config.period);
    if (n.too_old > 0 && n.ignored > 0) line += " und ";
    if (n.ignored > 0)
      line += std::to_string(n.ignored) + (n.ignored == 1 ? " steht" : " stehen") +
              " auf der ignore-Liste";
  }
  return line;
}

// What a preview shows of one direction; false after a history failure.
// The screens' files are not looked at.
bool expect_preview(bool outgoing, const oracle::Config& config, const oracle::Today& today,
                    World& world, Fault& fault, Expected& e) {
  const std::string history = config.path + (outgoing ? "outbound.his" : "inbound.his");
  const std::string& screen = outgoing ? config.outbound : config.inbound;
  if (!world.is_regular(canonical(history))) {
    e.messages.push_back(kCannotOpen + history +
                         " nicht \x94"
                         "ffnen");
    return false;
  }
  const std::string& calls = *world.content(canonical(history));
  const Counts n = counts_of(calls, config, today);
  if (n.considered > 0 && due(fault, Fault::kRead, world.resolved(canonical(history)))) {
    e.messages.push_back(kReadFailed + history);
    e.reason = oracle::reason_line(fault.why);
    return false;
  }
  const oracle::Screen shown = oracle::screen(outgoing, calls, config, today);
  e.text += shown.bytes;
  if (shown.rows == 0) e.empty_hints.push_back(empty_screen_hint(history, calls, config, today));
  e.summaries.push_back("   Vorschau " + screen + ": " + listed_of(n.listed, n.considered, n.held) +
                        " gelistet, " + std::to_string(n.ignored) + " ignoriert, " +
                        std::to_string(n.too_old) +
                        " weiter zur\x81"
                        "ck als " +
                        days_of(config.period));
  return true;
}

// A preview's standard error: its lines are the run's failure messages,
// reasons, hints and a line for each screen shown, and after a
// configuration failure "Konfigurations-Fehler - beendet" without a line
// end. No progress line of a run is among them.
void check_preview_errors(const std::string& errors, const Expected& e) {
  std::string_view rest(errors);
  if (e.status == 1) {
    fuzz::check(rest.ends_with(kFailed), "a configuration failure ends standard error");
    if (rest.ends_with(kFailed)) rest.remove_suffix(kFailed.size());
  }
  std::vector<std::string> messages, reasons, empty_hints, summaries;
  for (std::size_t at = 0; at < rest.size();) {
    std::size_t end = rest.find("\r\n", at);
    fuzz::check(end != std::string::npos, "every line of standard error ends with CR LF");
    if (end == std::string::npos) break;
    const std::string line(rest.substr(at, end - at));
    at = end + 2;
    if (line.starts_with("   Grund: "))
      reasons.push_back(line + "\r\n");
    else if (line.starts_with("   Hinweis: 0 "))
      empty_hints.push_back(line);
    else if (line.starts_with("   Vorschau "))
      summaries.push_back(line);
    else if (!line.starts_with("   Hinweis"))
      messages.push_back(line);
  }
  std::vector<std::string> expected = e.messages;
  fuzz::check(messages == expected, "a preview's failure messages are the run's");
  fuzz::check(reasons.size() == (e.status == 0 ? 0u : 1u),
              "one reason for a failed preview, none otherwise");
  if (!e.reason.empty())
    fuzz::check_equal(e.reason, reasons.empty() ? std::string() : reasons.front(),
                      "the reason of the failure");
  fuzz::check(empty_hints == e.empty_hints, "why a screen shown lists no call");
  fuzz::check(summaries == e.summaries, "a line for each screen shown");
}

// What one direction prints and writes; false after a file failure.
bool expect_direction(bool outgoing, const oracle::Config& config, const oracle::Today& today,
                      World& world, Fault& fault, Expected& e) {
  const std::string history = config.path + (outgoing ? "outbound.his" : "inbound.his");
  const std::string& screen = outgoing ? config.outbound : config.inbound;
  append(e.text, {kOpening, history, "\r\n"});
  if (!world.is_regular(canonical(history))) {
    append(e.text, {kCannotOpen, history, kCannotOpenEnd});
    return false;
  }
  append(e.text, {kOpening, screen, "\r\n"});
  const std::string place = canonical(screen);
  // A link is kept and the file it ends at replaced, or a device written.
  const ScreenPlace where = place_of(world, screen);
  const std::string& target = where.target;
  bool mailer_file = false;
  for (const char* name : {"outbound.his", "inbound.his"}) {
    const std::string mailer = world.resolved(canonical(config.path + name));
    if (target == mailer && (world.kind(mailer) != platform::FileKind::kMissing ||
                             target == canonical(config.path + name)))
      mailer_file = true;
  }
  bool can_create = !screen.empty() && screen.back() != '/' && !mailer_file &&
                    world.is_directory(parent_of(target)) && !world.is_directory(target);
  auto cannot_open = [&]() {
    append(e.text, {kCannotOpen, screen, kCannotOpenEnd});
    append(e.text, {kClosingUnindented, history, "\r\n"});
    return false;
  };
  if (!can_create) return cannot_open();
  // A name already taken is tried again with another.
  if (!where.device && due(fault, Fault::kCreate, where.written()) &&
      fault.why != oracle::Reason::kExists) {
    e.reason = fault.why == oracle::Reason::kAccessDenied
                   ? oracle::reason_line(oracle::Reason::kDirectoryAccessDenied, parent_of(target))
                   : oracle::reason_line(fault.why);
    return cannot_open();
  }
  // A history that cannot be read leaves the screen as it was; it is read
  // only when records after the first are to be listed.
  const std::string& calls = *world.content(canonical(history));
  const long records = static_cast<long>(calls.size() / 102);
  const long listed = std::clamp<long>(config.maximum, 0, std::max(records - 1, 0L));
  if (listed > 0 && due(fault, Fault::kRead, world.resolved(canonical(history)))) {
    append(e.text, {kReadFailed, history, "\r\n"});
    e.reason = oracle::reason_line(fault.why);
    return false;
  }
  append(e.text, {kClosing, history, "\r\n"});
  append(e.text, {kClosing, screen, "\r\n"});
  // A target held by another program is tried again.
  if (due(fault, Fault::kWrite, where.written()) ||
      (!where.device && due(fault, Fault::kSync, where.written())) ||
      (!where.device && due(fault, Fault::kReplace, target) &&
       fault.why != oracle::Reason::kInUse)) {
    append(e.text, {kWriteFailed, screen, "\r\n"});
    e.reason = oracle::reason_line(fault.why);
    return false;  // the old screen stays
  }
  const oracle::Screen shown = oracle::screen(outgoing, calls, config, today);
  if (where.device)
    e.files[place] = std::nullopt;
  else
    e.files[place] = shown.bytes;
  if (shown.rows == 0) e.empty_hints.push_back(empty_screen_hint(history, calls, config, today));
  return true;
}

// No temporary screen file, or anything else hidden, stays behind.
void check_no_hidden_files(const World& world) {
  world.fs.for_each_path([](const std::string& path) {
    if (path[path.rfind('/') + 1] == '.') {
      std::fprintf(stderr, "left behind: %s\n", path.c_str());
      fuzz::check(false, "no hidden file is left behind");
    }
  });
}

// Standard error holds reasons and hints, each a line of its own; a run that
// failed gives one reason, any other run none.
void check_errors(const std::string& errors, const Expected& e) {
  // A hint may quote a lone CR from the configuration; only CR LF ends a line.
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at < errors.size();) {
    std::size_t end = errors.find("\r\n", at);
    fuzz::check(end != std::string::npos, "standard error ends with CR LF");
    lines.push_back(std::string_view(errors).substr(at, end - at));
    at = end + 2;
  }
  std::vector<std::string> reasons;
  for (std::string_view line : lines) {
    if (line.starts_with("   Grund: ")) reasons.push_back(std::string(line) + "\r\n");
    fuzz::check(line.rfind("   Grund: ", 0) == 0 || line.rfind("   Hinweis zu Zeile ", 0) == 0 ||
                    line.rfind("   Hinweis: ", 0) == 0,
                "standard error holds only reasons and hints");
  }
  fuzz::check(reasons.size() == (e.status == 0 ? 0u : 1u),
              "one reason for a failed run, none otherwise");
  // A screen written that lists no call gets its hint, in the order of the
  // screens; no other line says so.
  std::vector<std::string> empty_hints;
  for (std::string_view line : lines)
    if (line.starts_with("   Hinweis: 0 ")) empty_hints.emplace_back(line);
  fuzz::check(empty_hints.size() == e.empty_hints.size(),
              "a hint for each screen that lists no call, and only for those");
  for (std::size_t i = 0; i < empty_hints.size() && i < e.empty_hints.size(); ++i)
    fuzz::check_equal(e.empty_hints[i], empty_hints[i], "why a screen lists no call");
  if (!e.reason.empty())
    fuzz::check_equal(e.reason, reasons.empty() ? std::string() : reasons.front(),
                      "the reason of the failure");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Input in = split(data, size);
  const std::string work = "/w";
  const std::vector<std::string> arguments = arguments_of(in, work);
  const oracle::Today today = choose_today(in);
  const Skeleton skeleton = make_skeleton(in, work, today);
  const std::string text = config_text(in, skeleton);
  const oracle::Config config = oracle::read_config(text);

  World world;
  FakeFileSystem& fs = world.fs;
  fs.add_directory(work);
  fs.add_directory(work + "/adir");
  fs.add_directory("/dev");
  fs.add_special("/dev/null", platform::FileKind::kDevice);
  if (!(in.c[kFiles] & 0x10)) fs.add_directory(work + "/sub");
  if (!(in.c[kFiles] & 0x20)) fs.add_file(work + "/out.ans", "old outgoing screen\r\n");
  if (!(in.c[kFiles] & 0x40)) fs.add_file(work + "/in.ans", "old incoming screen\r\n");
  // Without arguments the run reads BRIVALTO.CFG in the current directory.
  const std::string config_file = arguments.empty() ? "/BRIVALTO.CFG" : work + "/BRIVALTO.CFG";
  if (!arguments.empty() || (in.c[kShapeVariant] & 1)) fs.add_file(config_file, text);
  std::vector<std::pair<std::string, std::string>> links = {
      {work + "/link.ans", work + "/target.ans"},
      {work + "/null.ans", "/dev/null"},
      {work + "/dangling.ans", work + "/missing/x.ans"}};
  if (!config.path.empty())
    links.emplace_back(work + "/mailer.ans", canonical(config.path + "outbound.his"));
  for (const auto& [link, to] : links) fs.add_link(link, to);
  if (!config.path.empty()) {
    const std::pair<const char*, const std::string*> histories[] = {{"outbound.his", &in.outbound},
                                                                    {"inbound.his", &in.inbound}};
    for (int i = 0; i < 2; ++i) {
      const std::string path = canonical(config.path + histories[i].first);
      if (!world.is_directory(parent_of(path))) continue;
      switch (in.c[kFiles] >> (2 * i) & 3) {
        case 2:
          break;  // missing
        case 3:
          fs.add_directory(path);
          break;
        case 1:  // or a link to a device, which is no history either
          if (in.c[kFiles] & 0x80) {
            fs.add_link(path, "/dev/null");
            break;
          }
          [[fallthrough]];
        default:
          fs.add_file(path, *histories[i].second);
          break;
      }
    }
  }

  Fault fault = fault_of(in);
  if (fault.kind == Fault::kRead) {
    fault.path = fault.on == 0
                     ? config_file
                     : world.resolved(canonical(config.path +
                                                (fault.on == 1 ? "outbound.his" : "inbound.his")));
  } else if (fault.kind == Fault::kReplace) {
    fault.path = place_of(world, fault.on == 0 ? config.outbound : config.inbound).target;
  } else if (fault.kind != Fault::kNone) {
    fault.path = place_of(world, fault.on == 0 ? config.outbound : config.inbound).written();
  }
  if (fault.kind != Fault::kNone)
    fs.fail_path(step_of(fault.kind), fault.path, 1, failure_of(fault.why));

  Expected e;
  auto track = [&](const std::string& path) {
    if (path.empty()) return;
    std::string place = canonical(path);
    const std::string* content = world.content(place);
    e.files.emplace(std::move(place),
                    content ? std::optional<std::string>(*content) : std::nullopt);
  };
  for (const std::string& path :
       {work + "/out.ans", work + "/in.ans", config.outbound, config.inbound, config_file})
    track(path);
  if (!config.path.empty()) {
    track(config.path + "outbound.his");
    track(config.path + "inbound.his");
  }

  // What the inputs imply, before the run changes anything.
  int clears = 0;
  const std::string first = arguments.empty() ? "" : arguments[0];
  const char second = first.size() >= 2 ? first[1] : '\0';
  const bool preview = first == "--vorschau";
  if (preview) {
    // A run's failure messages, on standard error; no progress.
    const std::string& file = arguments[2];
    const std::vector<std::string> unreadable = {"",
                                                 "!!! Fehler beim \x99"
                                                 "ffnen der Konfigurationsdatei:",
                                                 "    " + file, ""};
    if (!world.is_regular(file)) {
      e.messages = unreadable;
      e.status = 1;
    } else if (due(fault, Fault::kRead, config_file)) {
      e.messages = unreadable;
      e.reason = oracle::configuration_reason_line(fault.why);
      e.status = 1;
    } else if (!config.ok) {
      for (std::size_t at = 0; at < config.console.size();) {
        std::size_t end = config.console.find("\r\n", at);
        if (end == std::string::npos) end = config.console.size();
        const std::string line = config.console.substr(at, end - at);
        if (!line.empty() && line.front() != ' ') e.messages.push_back(line);
        at = end + 2;
      }
      e.status = 1;
    } else {
      for (bool outgoing : {true, false}) {
        if (expect_preview(outgoing, config, today, world, fault, e)) continue;
        e.status = 3;
        break;
      }
    }
  } else if (!arguments.empty() && (second == 'h' || second == '?')) {
    e.text = kHelp;
    clears = 1;
  } else if (!arguments.empty() && second == 'v') {
    e.text = "";  // checked by its frame below
    clears = 1;
  } else if (!arguments.empty() && second == 'c' && arguments.size() != 2) {
    e.text = "-c ohne Angabe eines Konfigurationsfiles verwendet!\r\n";
    e.status = 2;
  } else if (!arguments.empty() && second != 'c') {
    e.text = "Unbekannter Parameter: " + first + "\r\nBRIVALTO -?   zeigt eine Kurzhilfe an\r\n";
    e.status = 2;
  } else {
    const std::string file = arguments.empty() ? "BRIVALTO.CFG" : arguments[1];
    if (!arguments.empty()) append(e.text, {"   Verwende Konfigurationsfile: ", file, "\r\n"});
    e.text += "Starte...\r\n";
    if (!world.is_regular(file)) {
      append(e.text, {kConfigUnreadable, file, "\r\n\r\n", kFailed});
      e.status = 1;
    } else if (due(fault, Fault::kRead, config_file)) {
      // Nothing is taken from a file that cannot be read.
      append(e.text, {kReading, kConfigUnreadable, file, "\r\n\r\n", kFailed});
      e.reason = oracle::configuration_reason_line(fault.why);
      e.status = 1;
    } else if (!config.ok) {
      append(e.text, {config.console, kFailed});
      e.status = 1;
    } else {
      e.text += config.console;
      e.text += "\r\n   Erzeuge Outbound-Statistik\r\n";
      if (!expect_direction(true, config, today, world, fault, e)) {
        e.status = 3;
      } else {
        e.text += "   Erzeuge Inbound-Statistik\r\n";
        if (!expect_direction(false, config, today, world, fault, e))
          e.status = 3;
        else
          e.text += "Fertig\r\n";
      }
    }
  }

  CapturedConsole console;
  const Date date{static_cast<std::int16_t>(today.year), static_cast<std::int16_t>(today.month),
                  static_cast<std::int16_t>(today.day)};
  // A preview is brivalto-vorschau's, given what follows --vorschau.
  const int exit_status = preview ? run_preview_program({arguments.begin() + 1, arguments.end()},
                                                        date, console, fs, false)
                                  : run(arguments, date, console, fs);
  // BRIVALTO_FUZZ_SHOW=1 shows what an input did, to see what a seed covers.
  static const bool show = std::getenv("BRIVALTO_FUZZ_SHOW") != nullptr;
  if (show)
    std::fprintf(
        stderr, "exit status %d, fault %s\n-- standard output:\n%s\n-- standard error:\n%s\n",
        exit_status, fault.fired ? "due" : "none", console.text.c_str(), console.errors.c_str());

  if (clears == 1 && second == 'v') {
    fuzz::check(
        console.text.rfind(kBanner + "\r\n          Autor: Quorvelandimarsk\r\n", 0) == 0 &&
            std::string_view(console.text)
                .ends_with(
                    "          per Filerequest (XA)        Magic: BRIVALTO\r\n\r\n\r\n\r\n\r\n"),
        "the version screen");
  } else {
    fuzz::check_equal(e.text, console.text, "the console shows what the inputs imply");
  }
  fuzz::check(console.clears == clears, "only help and version clear the screen");
  if (exit_status != e.status)
    std::fprintf(stderr, "exit status %d, expected %d\n", exit_status, e.status);
  fuzz::check(exit_status == e.status, "the exit status");
  if (preview)
    check_preview_errors(console.errors, e);
  else
    check_errors(console.errors, e);
  for (const auto& [path, want] : e.files) {
    const std::string* got = world.content(path);
    if (want && got) fuzz::check_equal(*want, *got, path.c_str());
    if (want.has_value() != (got != nullptr)) std::fprintf(stderr, "%s\n", path.c_str());
    fuzz::check(want.has_value() == (got != nullptr), "a file is there exactly when it should be");
  }
  check_no_hidden_files(world);
  for (const auto& [link, to] : links)
    fuzz::check(fs.link(link) == to, "a link stays the link it was");
  return 0;
}
