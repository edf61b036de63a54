// A file that takes the place of an existing one only when it is complete.
#ifndef BRIVALTO_PLATFORM_REPLACING_FILE_H_
#define BRIVALTO_PLATFORM_REPLACING_FILE_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace brivalto::platform {

// A directory's names as a ReplacingFile found them when it removed
// leftovers there. Shared by the files of one run, so that a directory that
// holds several of them is listed once: a leftover that appears meanwhile
// is removed by the next run.
struct FolderListing {
  bool taken = false;
  std::string directory;
  std::vector<std::string> names;
};

// The new content goes to a temporary file beside the target,
// ".<name>.<24 hex digits>.tmp", which is synced and put in the target's
// place by commit(), and the directory synced after it. The target keeps
// what the system lets a replaced file keep (mode, owner and group; or
// attributes and security). A symbolic link is kept and the file it points
// to is replaced. A target that is not a regular file (a device, a pipe with
// a reader) is written directly. Nothing is left behind when a step fails,
// the object is destroyed without commit() or a termination signal ends the
// process. The temporary file is claimed while it is written; open()
// removes unclaimed ones of the same naming, which runs killed outright
// left behind.
class ReplacingFile {
 public:
  // `listing`, where given, is the run's last listing of a directory, used
  // and kept up to date by open().
  explicit ReplacingFile(FileSystem& fs = system_file_system(), FolderListing* listing = nullptr);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // False, with nothing written anywhere, when `path` is empty, names a
  // directory, lies in a missing directory or under a regular file, is the
  // same file as one of `protected_paths` (which are never written), or is
  // a FIFO that no one reads.
  bool open(const std::string& path, const std::vector<std::string>& protected_paths);
  // Buffered; the first failure is kept and reported by commit().
  void write(std::string_view bytes);
  // Writes out, syncs, puts the file in place and closes. False when any
  // step failed; the target is then as it was before open().
  bool commit();
  // Why open or commit failed.
  const FileFailure& failure() const { return failure_; }

 private:
  bool fail(FileFailure failure);
  bool fail(Failure why) { return fail(FileFailure{why, {}}); }
  bool create_temporary(const FileStatus* replaced);
  void remove_leftovers();
  void flush();
  bool put_in_place();
  // Drops the new content and any temporary file.
  void discard();

  FileSystem& fs_;
  FolderListing* listing_;
  std::unique_ptr<WritableFile> file_;
  bool direct_ = false;
  bool target_exists_ = false;
  FileFailure failure_;
  std::string target_;
  std::string temporary_;
  std::string buffer_;
};

// The temporary files being written, for the termination handlers, which
// remove them before the process ends. A fixed table: the handlers may
// neither allocate nor wait. Changed only while fs.hold_termination() is in
// force.
namespace pending_removals {
inline constexpr std::size_t kPathMax = 4096;
// False when the table is full, the path too long for it, or a handler has
// already run, so that no new temporary file is made.
bool add(std::string_view path);
void drop(std::string_view path);
// For the handlers: calls `remove` on every path and closes the table.
void remove_all(void (*remove)(const char* path));
// Empties the table and opens it again, for tests that play a handler's part.
void reset();
}  // namespace pending_removals

}  // namespace brivalto::platform

#endif  // BRIVALTO_PLATFORM_REPLACING_FILE_H_
