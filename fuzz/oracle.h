// What a run must produce, worked out without the system's own code: the
// configuration as its file format reads, history records decoded byte by
// byte, the age of a call counted with the C library in UTC, the rows
// formatted with printf and the screen pieces written out as they are laid
// out. The fuzz targets hold the system's results against it.
#ifndef BRIVALTO_FUZZ_ORACLE_H_
#define BRIVALTO_FUZZ_ORACLE_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brivalto::fuzz::oracle {

// ---- Configuration file ----

struct Config {
  std::string console;  // what reading prints, from "   Konfiguration einlesen" on
  // Stays false on every early return of read_config; the other fields then keep what was read up
  // to that point.
  bool ok = false;
  std::string path, outbound, inbound, bbs;
  int period = 0, maximum = 0;
  std::vector<std::string> ignore;
};

inline std::string lower_ascii(std::string_view s) {
  std::string out(s);
  // Only A to Z change, so the result does not depend on the locale and bytes above 0x7F stay as
  // they are.
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  return out;
}

// A decimal number, saturated to the 16-bit range.
inline int number(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  int sign = 1;
  // At most one sign is taken. In "--5" the second one is no digit, so the result is 0, as it is
  // for a text without digits.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) sign = s[i++] == '-' ? -1 : 1;
  long long value = 0;
  // The cap keeps a long row of digits from overflowing, yet lies far enough outside the 16-bit
  // range not to alter the result: "99999" ends as 32767 and "-40000" as -32768.
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
    value = std::min(value * 10 + (s[i] - '0'), 1000000LL);
  return static_cast<int>(std::clamp(sign * value, -32768LL, 32767LL));
}

// clang-format off
inline const std::string kDaysBack = " Tage zur\x81" "ck";
// clang-format on

inline Config read_config(const std::string& bytes) {
  // Text mode as DOS reads it: CR LF is LF, Ctrl-Z is the end.
  std::string text;
  for (std::size_t i = 0; i < bytes.size() && bytes[i] != '\x1A'; ++i) {
    // Only a CR directly before a LF is dropped; a lone CR stays in the text and can end up in a
    // value.
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text += bytes[i];
  }
  Config c;
  c.console = "   Konfiguration einlesen\r\n";
  bool seen[6] = {};
  auto echo = [&](const char* label, std::string_view value) {
    c.console += label;
    c.console += value;
    c.console += "\r\n";
  };
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    // The line feed counts towards the 78. The rest of a longer line is read as a line of its own:
    // 100 characters give pieces of 78 and 22, and the second must begin with a keyword or be
    // skipped like any other line. After exactly 78 characters the line feed is left as a piece by
    // itself, which the next test skips.
    end = std::min(end, at + 78);  // pieces of 78 characters at most
    std::string_view piece = std::string_view(text).substr(at, end - at);
    at = end;
    // A piece has at least one character here, since at is below text.size(); looking at its first
    // and last character relies on that.
    if (piece[0] == ';' || piece[0] == ' ' || piece[0] == '\n') continue;
    if (piece.back() == '\n') piece.remove_suffix(1);
    // Whatever follows a NUL is lost. A piece that begins with one becomes empty and ends up as an
    // unknown keyword with no name.
    piece = piece.substr(0, piece.find('\0'));
    std::size_t blank = piece.find(' ');
    std::string_view word = piece.substr(0, blank);
    // Only the first blank separates; further blanks belong to the value. A tab does not separate,
    // so "pfad" followed by a tab is part of a longer, unknown word.
    std::string_view value = blank == std::string_view::npos ? "" : piece.substr(blank + 1);
    // An overlong word gets the empty key, which matches no keyword and so leads to the last
    // branch.
    const std::string key = word.size() <= 20 ? lower_ascii(word) : "";
    if (key == "pfad") {
      c.path = value.substr(0, 128);
      // Marks that the keyword occurred, not that it had a value: "pfad" alone gives an empty path
      // and still counts as given. When a keyword is repeated, the later value replaces the
      // earlier one.
      seen[0] = true;
      echo("      FD-Pfad:\t", c.path);
    } else if (key == "zeitraum") {
      c.period = number(value);
      seen[1] = true;
      echo("      Zeitraum:\t", std::to_string(c.period) + kDaysBack);
    } else if (key == "outbound") {
      c.outbound = value.substr(0, 128);
      seen[2] = true;
      echo("      Outbound:\t", c.outbound);
    } else if (key == "inbound") {
      c.inbound = value.substr(0, 128);
      seen[3] = true;
      echo("      Inbound:\t", c.inbound);
    } else if (key == "maximal") {
      c.maximum = number(value);
      seen[4] = true;
      echo("      Maximal:\t", std::to_string(c.maximum) + " Caller");
    } else if (key == "bbs") {
      c.bbs = value.substr(0, 30);
      seen[5] = true;
      echo("      BBS-Name:\t", c.bbs);
    } else if (key == "ignore") {
      // Entries add up, duplicates included, and are not echoed one by one; only their number is
      // printed at the end.
      c.ignore.emplace_back(value.substr(0, 20));
    } else {
      echo("Unbekanntes Keyword: ", word.substr(0, 20));
      // An unknown keyword ends the reading at once, so neither the ignore count nor a message
      // about a missing keyword follows.
      return c;
    }
  }
  // Printed before the check for missing keywords, so a file that lacks one shows this line first
  // and then the complaint.
  c.console += "      Ignoriert werden " + std::to_string(c.ignore.size()) + " Adressen.\r\n";
  // The order must match the indexes of seen. Only the first missing keyword is reported.
  static const char* const kMissing[6] = {
      "FD-Pfad Angabe fehlt.\r\n",
      "Zeitraum-Angabe fehlt.\r\n",
      "Keine Datei fuer die ausgehenden Anrufe angegeben\r\n",
      "Keine Datei fuer die eingegangenen Anrufe angegeben\r\n",
      "Kein Maximal-Wert angegeben\r\n",
      "Kein BBS-Name angegeben\r\n",
  };
  for (int i = 0; i < 6; ++i) {
    if (!seen[i]) {
      c.console += kMissing[i];
      return c;
    }
  }
  c.ok = true;
  return c;
}

// ---- History records ----

struct Call {
  // Taken from the record without a range check, so a month of 0 or 13 or a negative number is
  // possible here.
  int year, month, day, hour, minute, zone, net, node, point;
  // Control bytes are still in it; append_row replaces them in its own copy.
  std::string name;  // the used bytes, as stored
  int duration;
  long received, sent;
};

inline int le16(std::string_view r, std::size_t at) {
  // Going through unsigned char keeps a byte of 0x80 or more from being widened as a negative
  // number. The bytes FF FF give 65535, which the next line turns into -1.
  int v = static_cast<unsigned char>(r[at]) | static_cast<unsigned char>(r[at + 1]) << 8;
  return v >= 0x8000 ? v - 0x10000 : v;
}

inline long le32(std::string_view r, std::size_t at) {
  unsigned long v = 0;
  // Starts at the highest byte, at + 3, and shifts each earlier one in below it.
  for (int i = 3; i >= 0; --i)
    v = v << 8 | static_cast<unsigned char>(r[at + static_cast<std::size_t>(i)]);
  // The upper half of the range stands for negative numbers: 0xFFFFFFFF becomes -1 and 0x80000000
  // becomes -2147483648.
  return v >= 0x80000000UL ? static_cast<long>(v) - 0x100000000L : static_cast<long>(v);
}

// The view must hold at least 100 bytes, as the last field takes bytes 96 to 99; last_calls passes
// whole records of 102.
inline Call decode(std::string_view r) {
  Call c;
  c.year = le16(r, 0);
  c.month = le16(r, 2);
  c.day = le16(r, 4);
  c.hour = le16(r, 6);
  c.minute = le16(r, 8);
  c.zone = le16(r, 12);
  c.net = le16(r, 14);
  c.node = le16(r, 16);
  c.point = le16(r, 18);
  std::size_t length = static_cast<unsigned char>(r[20]);
  // The length byte can say up to 255, but the name has only 21 bytes; without the cut, the bytes
  // behind it would become part of the name.
  c.name = std::string(r.substr(21, std::min<std::size_t>(length, 21)));
  c.duration = le16(r, 90);
  c.received = le32(r, 92);
  c.sent = le32(r, 96);
  return c;
}

// The last `count` records of a history file after its first; a trailing
// piece is none.
inline std::vector<Call> last_calls(const std::string& history, std::size_t count) {
  const std::size_t records = history.size() / 102;
  // Without the test, an empty history would wrap the unsigned count around to a huge number.
  const std::size_t calls = records > 0 ? records - 1 : 0;
  std::vector<Call> last;
  last.reserve(std::min(count, calls));
  // i counts calls, and the record before the first call shifts each offset by one. With 5 records
  // and a count of 2 there are 4 calls, so i runs over 2 and 3 and reads at offsets 306 and 408.
  // The minimum keeps the start from dropping below zero when more calls are asked for than exist.
  for (std::size_t i = calls - std::min(count, calls); i < calls; ++i)
    last.push_back(decode(std::string_view(history).substr((i + 1) * 102, 102)));
  return last;
}

// All records of a history file but the first.
inline std::vector<Call> all_calls(const std::string& history) {
  // The size in bytes exceeds the number of calls whenever there are any, so it serves as a count
  // that leaves none out.
  return last_calls(history, history.size());
}

// The last `maximum` of them, all of them, or none.
inline std::vector<Call> considered(const std::string& history, int maximum) {
  // Must come before the cast, which would turn -1 into a huge count and so select every call.
  if (maximum <= 0) return {};
  return last_calls(history, static_cast<std::size_t>(maximum));
}

inline std::string address(const Call& c) {
  char text[64];
  // A point of 0 is left out of the text, and ignore entries are compared with exactly this form.
  if (c.point != 0)
    std::snprintf(text, sizeof text, "%d:%d/%d.%d", c.zone, c.net, c.node, c.point);
  else
    std::snprintf(text, sizeof text, "%d:%d/%d", c.zone, c.net, c.node);
  return text;
}

// Midnight of a date in UTC, in days; the C library carries a month or day
// out of range into the next field.
inline long long day_count(int year, int month, int day) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  // timegm carries overflowing fields: 30 February 2023 becomes 2 March, and month 13 is January
  // of the next year.
  std::time_t seconds = ::timegm(&t);
  return static_cast<long long>(seconds) / 86400;  // whole days: midnights only
}

struct Today {
  int year, month, day;  // month 1 to 12
};

inline long long days_back(const Today& today, const Call& c) {
  // Counts calendar days and ignores the time of day: on 1 March 2024 a call of 28 February is 2
  // days old. A call dated after today gives a negative number.
  return day_count(today.year, today.month, today.day) - day_count(c.year, c.month, c.day);
}

// An ignore entry must equal the whole address, so "2:240/1" does not cover "2:240/1.5". The
// period includes its last day: with 7, a call from 7 days ago is listed and one from 8 days ago
// is not. Calls dated in the future pass with any period of 0 or more.
inline bool listed(const Call& c, const std::vector<std::string>& ignore, int period,
                   const Today& today) {
  std::string a = address(c);
  for (const std::string& entry : ignore)
    if (entry == a) return false;
  return days_back(today, c) <= period;
}

// ---- Screen pieces ----

inline const std::string kBox = "\x1b[34m\x1b[1m\x1b[44m";  // blue, bold, on blue
inline const std::string kShadow = "\x1b[30m\xDB\x1b[0m\r\n";

// n must not be negative, as the cast would make it a huge length.
inline std::string times(int n, char c) { return std::string(static_cast<std::size_t>(n), c); }

inline std::string divider(char joint) {
  std::string s = kBox + "\xC3";
  // The widths add up to 70; with the 6 joints between them they fill the 76 columns inside the
  // frame, as box_top does.
  const int widths[] = {6, 5, 21, 15, 5, 9, 9};
  for (int i = 0; i < 7; ++i) {
    if (i) s += joint;
    s.append(static_cast<std::size_t>(widths[i]), '\xC4');
  }
  return s + "\xB4" + kShadow;
}

// The fixed lines, put together once.
inline const std::string& box_top() {
  static const std::string s =
      "\x1b[0m" + kBox + "\xDA" + times(76, '\xC4') + "\xBF\x1b[40m\x1b[30m\xDC\x1b[0m\r\n";
  return s;
}

inline const std::string& column_heads() {
  static const std::string s = [] {
    // The upper divider has joints that open downwards into the columns, the lower one joints that
    // close them from below. Each head with its fill must be as wide as its entry in divider:
    // "Datum" and one blank make 6.
    std::string h = divider('\xC2') + kBox + "\xB3";
    const char* const heads[][2] = {
        {"Datum", " \xB3"},          {"Zeit", " \xB3"}, {"Name", "                 \xB3"},
        {"Adresse", "        \xB3"}, {"Dauer", "\xB3"}, {"gesendet", " \xB3"},
        {"empfangen", "\xB3"}};
    for (const auto& head : heads)
      h += std::string("\x1b[0m\x1b[36m\x1b[44m") + head[0] + "\x1b[1m\x1b[34m\x1b[44m" + head[1];
    return h + kShadow + divider('\xC1');
  }();
  return s;
}

inline std::string header(bool outgoing, const std::string& bbs, const Today& today) {
  std::string s = "\x1b[2J";
  s += box_top();
  s += "\x1b[0m";
  s += kBox;
  s += "\xB3\x1b[0m\x1b[33m\x1b[44m\x1b[1m ";
  s += bbs;
  s += "\x1b[0m\x1b[33m\x1b[44m\x1b[1m";
  // The outgoing title ends in a blank so that both titles are 27 characters long and share the
  // padding below.
  s += outgoing ? " - Abgegangene Mailercalls " : " - Eingegangene Mailercalls";
  // Keeps the date in place whatever the length of the name. A name of 10 gets 29 blanks, and 1 +
  // 10 + 27 + 29 + 8 + 1 makes 76 columns. The name must not exceed 39 characters, or the count
  // turns negative; read_config cuts it to 30.
  s.append(static_cast<std::size_t>(30 - static_cast<int>(bbs.size()) + 9), ' ');
  char date[32];
  std::snprintf(date, sizeof date, "%02d.%02d.%02d", today.day, today.month, today.year % 100);
  s += "\x1b[0m\x1b[1m\x1b[37m\x1b[44m";
  s += date;
  s += kBox;
  s += " \xB3";
  s += kShadow;
  s += column_heads();
  return s;
}

inline void append_row(const Call& c, std::string& s) {
  std::string name = c.name;
  // An ESC in a name would otherwise start a display sequence, and a NUL would end the text early
  // at c_str() below. The cast matters where char is signed: bytes from 0x80 up would count as
  // negative and be replaced too.
  for (char& b : name)
    if (static_cast<unsigned char>(b) < 0x20 || b == '\x7F') b = '?';
  char buffer[256];
  s += "\x1b[0m\x1b[1m\x1b[34m\x1b[44m\xB3\x1b[0m\x1b[37m\x1b[44m";
  std::snprintf(buffer, sizeof buffer, "%02d.%02d  %02d:%02d ", c.day, c.month, c.hour, c.minute);
  s += buffer;
  // Pads and cuts to exactly 21. The parts of a row are 13, 21, 20, 10, 4, 6 and 2 columns wide,
  // 76 together, so changing one width shifts the right-hand frame.
  std::snprintf(buffer, sizeof buffer, "%-21.21s", name.c_str());
  s += "\x1b[1m";
  s += buffer;
  std::snprintf(buffer, sizeof buffer, "  %-18.18s", address(c).c_str());
  s += "\x1b[0m\x1b[37m\x1b[44m";
  s += buffer;
  // Sent comes before received, as in the column heads, though the record stores them the other
  // way round. Both divisions drop the remainder: a duration of 119 shows as 1, and 2047 bytes
  // show as 1 kB.
  std::snprintf(buffer, sizeof buffer, "%2d  %5ld ", c.duration / 60, c.sent / 1024);
  s += "\x1b[1m";
  s += buffer;
  s += "\x1b[0m\x1b[37m\x1b[44mkB  ";
  std::snprintf(buffer, sizeof buffer, "%5ld ", c.received / 1024);
  s += "\x1b[1m";
  s += buffer;
  s += "\x1b[0m\x1b[37m\x1b[44mkB";
  s += "\x1b[34m\x1b[1m\xB3\x1b[30m\xDB\x1b[0m\r\n";
}

inline std::string row(const Call& c) {
  std::string s;
  append_row(c, s);
  return s;
}

inline const std::string& empty_row() {
  static const std::string s = kBox + "\xB3" + times(76, ' ') + "\xB3" + kShadow;
  return s;
}

inline const std::string& footer() {
  // The text in brackets has 36 characters, and 38 + 36 + 2 gives the 76 columns of the frame; a
  // text of another length needs another number of dashes.
  static const std::string s = kBox + "\xC0" + times(38, '\xC4') +
                               "[Brivalto v1.11 v. Quorvelandimarsk]" + times(2, '\xC4') + "\xD9" +
                               kShadow + "\x1b[30m\x1b[1m " + times(78, '\xDF') + "\x1b[0m\r\n";
  return s;
}

struct Screen {
  std::string bytes;
  int rows = 0;  // call rows
};

inline Screen screen(bool outgoing, const std::string& history, const Config& config,
                     const Today& today) {
  Screen s;
  s.bytes = header(outgoing, config.bbs, today);
  // The maximum is applied before the filter, so calls that are then left out still use up places:
  // with 50 considered and 10 of them ignored, 40 rows remain. Rows keep the order of the history
  // file.
  for (const Call& c : considered(history, config.maximum)) {
    if (!listed(c, config.ignore, config.period, today)) continue;
    append_row(c, s.bytes);
    ++s.rows;
  }
  // Fills a short list up to 15 rows, so 4 calls are followed by 11 empty rows; with 15 or more
  // calls nothing is added.
  for (int i = s.rows; i < 15; ++i) s.bytes += empty_row();
  s.bytes += footer();
  return s;
}

// ---- Why a file failed ----

// The failures a file system reports, as the console words them.
enum class Reason {
  kNotFound,
  kAccessDenied,
  kDirectoryAccessDenied,
  kIsDirectory,
  kNotADirectory,
  kNotRegularFile,
  kProtected,
  kFifoWithoutReader,
  kInUse,
  kInvalidName,
  kDiskFull,
  kFileTooLarge,
  kReadOnlyFileSystem,
  kIoError,
  kNameTooLong,
  kLinkLoop,
  kNoName,
  kExists,
  kOther,
};
// Relies on kOther staying the last value and on the numbering having no gaps.
inline constexpr int kReasonCount = static_cast<int>(Reason::kOther) + 1;

// The line on standard error for a failure; `part` is the part of the path
// at fault, where the reason names one.
// clang-format off
inline std::string reason_line(Reason why, const std::string& part = "") {
  // An empty part stands for the current folder.
  const std::string named = part.empty() ? "." : part;
  std::string words;
  switch (why) {
    case Reason::kNotFound:
      // The part decides what is missing: the file itself when it is empty, otherwise the folder
      // it names.
      words = part.empty() ? "Datei nicht gefunden" : "Verzeichnis nicht gefunden: " + part;
      break;
    case Reason::kAccessDenied: words = "Keine Zugriffsrechte f\x81" "r die Datei"; break;
    case Reason::kDirectoryAccessDenied:
      words = "Keine Berechtigung, im Verzeichnis eine Datei anzulegen: " + named;
      break;
    case Reason::kIsDirectory: words = "Das ist ein Verzeichnis, keine Datei"; break;
    case Reason::kNotADirectory:
      words = "Ein Teil des Pfads ist eine Datei, kein Verzeichnis";
      if (!part.empty()) words += ": " + part;
      break;
    case Reason::kNotRegularFile:
      words = "Keine gew\x94" "hnliche Datei, sondern ein Ger\x84" "t, eine Pipe oder ein Socket";
      break;
    case Reason::kProtected:
      words = "Das ist eine History-Datei des Mailers, sie wird nie beschrieben";
      break;
    case Reason::kFifoWithoutReader:
      words = "Named Pipe (FIFO), aus der gerade kein Programm liest";
      break;
    // The literal is split because a hex escape takes in every hex digit that follows; unsplit,
    // the two letters f would belong to it.
    case Reason::kInUse: words = "Ein anderes Programm hat die Datei ge\x94" "ffnet"; break;
    case Reason::kInvalidName:
      words = "Der Dateiname enth\x84" "lt Zeichen, die das Betriebssystem nicht zul\x84" "sst";
      break;
    case Reason::kDiskFull: words = "Datentr\x84" "ger voll oder Quota ersch\x94" "pft"; break;
    case Reason::kFileTooLarge:
      words = "Gr\x94\xe1" "engrenze f\x81" "r Dateien dieses Prozesses erreicht (ulimit -f)";
      break;
    case Reason::kReadOnlyFileSystem:
      words = "Das Dateisystem ist nur lesbar eingeh\x84" "ngt";
      break;
    case Reason::kIoError:
      words = "Ein-/Ausgabefehler, Datentr\x84" "ger oder Laufwerk pr\x81" "fen";
      break;
    case Reason::kNameTooLong: words = "Pfad oder Dateiname zu lang"; break;
    case Reason::kLinkLoop: words = "Zu viele symbolische Links, vermutlich eine Schleife"; break;
    case Reason::kNoName: words = "Kein Dateiname angegeben"; break;
    case Reason::kExists:
    // An already existing file has no wording of its own and shares the general one.
    case Reason::kOther:
      words = "Fehler des Betriebssystems ohne n\x84" "here Angabe";
      break;
  }
  return "   Grund: " + words + "\r\n";
}
// clang-format on

// The same for the configuration, which takes pipes and devices: what it
// refuses of them is a FIFO that no program writes to.
inline std::string configuration_reason_line(Reason why) {
  if (why == Reason::kNotRegularFile)
    return "   Grund: Named Pipe (FIFO), in die gerade kein Programm schreibt\r\n";
  // No part is passed on, so kNotFound is worded here as a missing file, not as a missing folder.
  return reason_line(why);
}

}  // namespace brivalto::fuzz::oracle

#endif  // BRIVALTO_FUZZ_ORACLE_H_
