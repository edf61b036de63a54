// The files as one run sees them: the system's file system, and what the
// run keeps of it from one step to the next, so that a later step works in
// the very folders and on the very files an earlier one judged. Made once
// for a run (app/run.cc) and handed to every step that walks a path.
//
// Our words: a "held folder" is a folder the run keeps open (an open
// directory descriptor, a directory handle on Windows).
#ifndef BRIVALTO_FILES_RUN_FILES_H_
#define BRIVALTO_FILES_RUN_FILES_H_

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace brivalto::files {

// The folders a run has walked to, kept open for the run under the path
// that spelled them: a later path under one of them is walked from there,
// and so judged in the very folder an earlier step saw.
class HeldFolders {
 public:
  struct Held {
    std::shared_ptr<platform::Folder> folder;
    platform::FileStatus status;  // as it was opened, once `known`
    bool known = false;
  };
  const Held* find(std::string_view path) const {
    auto at = held_.find(path);
    return at == held_.end() ? nullptr : &at->second;
  }
  void hold(std::string path, Held held) { held_.emplace(std::move(path), std::move(held)); }

 private:
  std::map<std::string, Held, std::less<>> held_;
};

// A folder's names as a ReplacingFile found them when it removed leftovers
// there. Shared by the screens of one run, so that a folder that holds
// both is listed once: a leftover that appears meanwhile is removed by the
// next run.
struct FolderListing {
  bool taken = false;
  platform::FileIdentity folder;
  std::vector<std::string> names;
};

// A file no screen may replace, however the screen is named, looked up
// once for all the screens of a run; `why` is the reason given when a
// screen would be it.
struct NeverWrittenFile {
  platform::Failure why = platform::Failure::kScreenIsMailerFile;
  platform::FileIdentity folder;  // the folder that holds its name
  std::string name;               // its name there, as created
  platform::FileStatus status;    // what is there
};

class RunFiles {
 public:
  explicit RunFiles(platform::FileSystem& system) : system_(system) {}
  RunFiles(const RunFiles&) = delete;
  RunFiles& operator=(const RunFiles&) = delete;

  platform::FileSystem& system() const { return system_; }
  const platform::PathSyntax& syntax() const { return system_.syntax(); }

  HeldFolders& held() { return held_; }
  // The run's last listing of a folder of screens.
  FolderListing& listing() { return listing_; }

  // Looks `path` up and keeps what it leads to from every screen of the
  // run, with `why` as the reason; a path that cannot be followed keeps
  // nothing.
  void never_write(const std::string& path, platform::Failure why);
  const std::vector<NeverWrittenFile>& never_written() const { return never_written_; }

 private:
  platform::FileSystem& system_;
  HeldFolders held_;
  FolderListing listing_;
  std::vector<NeverWrittenFile> never_written_;
};

}  // namespace brivalto::files

#endif  // BRIVALTO_FILES_RUN_FILES_H_
