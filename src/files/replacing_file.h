// A file that takes the place of an existing one only when it is complete.
//
// Our words: a "claimed" file is a locked one (platform/file_system.h); a
// "leftover" is the temporary file of a run killed before it could remove
// it.
#ifndef BRIVALTO_FILES_REPLACING_FILE_H_
#define BRIVALTO_FILES_REPLACING_FILE_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/locate.h"
#include "files/run_files.h"
#include "platform/file_system.h"

namespace brivalto::files {

// The new content goes to a temporary file beside the target,
// ".<name>.<24 hex digits>.tmp" (the name shortened where the whole would
// not fit a folder's name limit), which is synced and put in the target's
// place by commit(), and the folder synced after it. Every step after the
// path is looked up works in the target's folder, opened once. The target
// keeps what the system lets a replaced file keep (permissions, owner and
// group, never set-id or sticky bits; or attributes and security). A
// symbolic link is kept and the file it points to is replaced. A target
// that is not a regular file (a device, a pipe with a reader) is written
// directly. Nothing is left behind when a step fails, the object is
// destroyed without commit() or a termination signal ends the process. The
// temporary file is claimed while it is written; open() removes unclaimed
// ones of the same naming, which runs killed outright left behind.
class ReplacingFile {
 public:
  // The run's listing of a folder (RunFiles::listing()) is used and kept
  // up to date by open().
  explicit ReplacingFile(RunFiles& files);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // False, with nothing written anywhere, when `path` is empty, names a
  // folder, lies in a missing folder or under a regular file, is one of
  // the run's files never written (failing with its reason), or is a FIFO
  // that no one reads.
  bool open(const std::string& path);
  // Buffered; the first failure is kept and reported by commit().
  void write(std::string_view bytes);
  // Writes out, syncs, puts the file in place and closes. False when any
  // step failed; the target is then as it was before open().
  bool commit();
  // Why open or commit failed.
  const platform::FileFailure& failure() const { return failure_; }

 private:
  bool fail(platform::FileFailure failure);
  bool fail(platform::Failure why) { return fail(platform::FileFailure{why, {}}); }
  bool refuses();
  bool create_temporary(const platform::FileStatus* replaced);
  void remove_leftovers();
  void flush();
  bool put_in_place();
  // Drops the new content and any temporary file.
  void discard();

  RunFiles& files_;
  platform::FileSystem& fs_;
  Location target_;
  platform::FileStatus folder_status_;  // target_.folder as opened
  platform::FileIdentity folder_;       // its identity
  std::unique_ptr<platform::WritableFile> direct_;
  std::unique_ptr<platform::ClaimedFile> claimed_;
  bool target_exists_ = false;
  platform::FileFailure failure_;
  std::string temporary_;
  std::string buffer_;
};

// The temporary name of the screen `name`, from 12 random bytes; and
// whether `candidate` is one, of exactly that form.
std::string temporary_name(const platform::FileSystem& fs, std::string_view name,
                           const unsigned char (&random)[12]);
bool is_temporary_name(const platform::FileSystem& fs, std::string_view candidate,
                       std::string_view name);

}  // namespace brivalto::files

#endif  // BRIVALTO_FILES_REPLACING_FILE_H_
