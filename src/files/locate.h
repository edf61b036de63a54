// Finding the file a path names, one name at a time from an open folder,
// following symbolic links only where their owner may lead.
#ifndef BRIVALTO_FILES_LOCATE_H_
#define BRIVALTO_FILES_LOCATE_H_

#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace brivalto::files {

using platform::FileFailure;
using platform::FileSystem;
using platform::Folder;

// Where a path leads: the open folder that holds its last name, that name,
// and what is there (kMissing when nothing is; never a link).
struct Location {
  std::shared_ptr<Folder> folder;
  std::string folder_path;  // the folder as the path and its links spell it
  std::string name;         // "" for a root alone ("/", "C:\\")
  std::string path;         // the file as spelled after its links
  platform::FileStatus status;
  // The path, or the target of its last link, ends in a separator: it
  // names a folder, not a file in one.
  bool names_folder = false;
  // The last name is a link of the kernel's own: `status` is what it leads
  // to, and the folder opens `name` through it.
  bool kernel_link = false;
  // The file has a further name that another account may have given it:
  // the folder's owner (`folder_owner`), where the file is not theirs, or
  // anyone else who may change the folder (`folder_writers`).
  bool second_name = false;
  platform::FileStatus folder_owner;
  std::vector<platform::Writer> folder_writers;
};

// One look at a name on the way: the folder it was looked up in, as it
// was opened, and what was there.
struct WayStep {
  std::string folder_path;
  platform::FileStatus folder;
  std::string path;  // the name after the folder
  platform::FileStatus entry;
  std::shared_ptr<Folder> open;  // the folder, as the walk holds it
  std::string name;              // the entry's name in it
};

// Links are followed up to this many in all; more is taken for a loop.
inline constexpr int kMaxLinks = 40;

// What the walk makes of a path (POSIX spelling; on Windows '\' separates
// too, and "C:\", "C:" and "\\server\share\" are roots):
//
//   path                    leads to
//   /fd/outbound.his        "outbound.his" in the folder "/fd/", walked from "/"
//   out.ans                 "out.ans" in the current folder
//   /                       the root alone (name "")
//   fd/./x, fd//x           "x" in "fd": "." and empty names are skipped
//   link/../x               "x" in the folder above the one `link` leads to:
//                           ".." goes back to the folder the walk came from,
//                           held open; at a root it stays there
//   dir/                    "dir", with names_folder set
//   file/x, file/           kNotADirectory, naming "file"
//   gone/x                  kNotFound, naming "gone"
//   link, of root, the run's account or its target's owner
//                           where it points, walked on from the link's folder
//   link, of anyone else    kLinkRefused, naming the link, its target and
//                           both owners
//   a loop of links         kLinkLoop, after kMaxLinks links
//   /dev/stdout, /dev/fd/1  the open stream itself, with kernel_link set
//   x:/s.ans, on POSIX      "s.ans" in a folder named "x:"
//
// Walks `path` from its root or the current folder. Each folder on the way
// is opened without following a link and checked on the open handle; a
// link is followed only when the link rule (files/link_rule.h) allows it
// (kLinkRefused names the link, its target and both owners). A failure
// names the part of the path at fault: the first missing folder, the file
// where a folder should be. A file with a second name (a further hard link)
// in another owner's folder, or a link so named, counts as that owner's;
// in a folder a group, an ACL entry or everyone may change, such a file is
// marked and such a link refused. `way`, where given, gets every look the
// walk made, in order.
FileFailure locate(FileSystem& fs, const std::string& path, Location& where,
                   std::vector<WayStep>* way = nullptr);

// The kind of file `path` leads to; kMissing also when it cannot be told.
platform::FileKind kind_at(FileSystem& fs, const std::string& path);

}  // namespace brivalto::files

#endif  // BRIVALTO_FILES_LOCATE_H_
