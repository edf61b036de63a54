// Helpers for tests on every system: temporary directories, files and
// fixtures. Starting the built executable is in process_support.h.
#ifndef BRIVALTO_TESTS_SUPPORT_H_
#define BRIVALTO_TESTS_SUPPORT_H_

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "all_layers.h"
#include "config/settings.h"
#include "console/console.h"
#include "date.h"
#include "history_writer.h"
#include "platform/file_system.h"
#include "stats/direction.h"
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

// `directory` is the current directory while this lives, and the one before
// is again once it is gone, also when an assertion leaves the test early.
class InDirectory {
 public:
  explicit InDirectory(const std::string& directory);
  ~InDirectory();
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::filesystem::path saved_;
};

void write_file(const std::string& path, std::string_view bytes);
std::string read_file(const std::string& path);
// The account brivalto-test, which CI makes with a private group of its
// own: its number and its primary group's, from /etc/passwd; false where
// there is no such account.
bool brivalto_test_account(unsigned& user, unsigned& group);
bool exists(const std::string& path);
// The file's identity on its volume (inode, file index), which a rename
// keeps and a new file has its own of; 0 when there is no such file.
unsigned long long file_identity(const std::string& path);
// Names in a directory, sorted, without "." and "..".
std::vector<std::string> list_dir(const std::string& path);

#ifndef _WIN32
// Sets TZ for one test and puts the old value back, whatever the test does.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone);
  ~ScopedTimeZone();
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  bool had_ = false;
  std::string old_;
};
#endif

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

// Replaces `path` with `content` the way the tool writes a screen; false
// when the file cannot be opened or the content not committed.
bool replace(const std::string& path, const std::string& content,
             const std::vector<std::string>& protected_paths = {});

// One screen written as a run writes it, in a run of its own: the mailer's
// files are never written.
bool write_screen_alone(Direction direction, const config::Settings& settings, const Date& today,
                        console::Console& console, platform::FileSystem& fs);

// A few calls; the first is the record the tool passes over.
std::vector<Call> sample_calls(int count);

// The temporary file a run writes a screen named `screen` into, beside it:
// ".<screen>.<24 lowercase hex digits>.tmp". `hex` is 24 digits.
std::string temporary_name(const std::string& screen, const std::string& hex);
bool is_temporary_name(const std::string& name, const std::string& screen);
// The regular files in `directory` named as temporary files of `screen`.
std::vector<std::string> temporaries_in(const std::string& directory, const std::string& screen);

// Names beside the screen `screen` that a later run either removes as a
// killed run's leftover (every hex digit among them) or leaves alone.
struct LeftoverName {
  std::string name;
  bool leftover;
  std::string what;
};
std::vector<LeftoverName> leftover_names(const std::string& screen);

}  // namespace brivalto::testing

#endif  // BRIVALTO_TESTS_SUPPORT_H_
