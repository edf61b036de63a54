#include "files/locate.h"

#include <string_view>
#include <utility>
#include <vector>

#include "files/link_rule.h"
#include "files/other_writers.h"

namespace brivalto::files {

using platform::Failure;
using platform::FileKind;
using platform::FileStatus;

namespace {

// `name` after `folder`, with the separator the path has before it, so that
// a part named to the sysop is spelled as the path spells it; none where
// the path has none there ("C:NAME").
std::string join(const FileSystem& fs, const std::string& folder, std::string_view name,
                 char separator) {
  std::string joined = folder;
  if (!joined.empty() && !fs.is_separator(joined.back()) && separator != '\0') joined += separator;
  joined += name;
  return joined;
}

// The separator just before `name`, a part of `path`: the system's own when
// the path begins with the name (a link's relative target), '\0' after a
// root that ends without one.
char separator_before(const FileSystem& fs, std::string_view path, std::string_view name) {
  const std::size_t at = static_cast<std::size_t>(name.data() - path.data());
  if (at == 0) return fs.is_separator('\\') ? '\\' : '/';
  return fs.is_separator(path[at - 1]) ? path[at - 1] : '\0';
}

FileFailure at_part(Failure why, std::string part) {
  FileFailure failure{why, {}};
  failure.part = std::move(part);
  return failure;
}

// Opens the folder `name`, which was seen as `seen`: a folder put in its
// place since then is not entered. `opened` is what was entered.
FileFailure enter(Folder& folder, std::string_view name, const FileStatus& seen,
                  std::unique_ptr<Folder>& next, FileStatus& opened) {
  if (FileFailure f = folder.open_folder(name, next); f.failed()) {
    // Seen as a folder a moment ago.
    if (f.why == Failure::kNotADirectory || f.why == Failure::kNotFound) f.why = Failure::kChanged;
    return f;
  }
  if (FileFailure f = next->own_status(opened); f.failed()) return f;
  if (!(opened.identity == seen.identity)) return {Failure::kChanged, {}};
  return {};
}

// Folders deep enough for a sysop's paths.
constexpr std::size_t kTrailRoom = 16;

class Walk {
 public:
  Walk(FileSystem& fs, std::vector<WayStep>* way, bool resuming)
      : fs_(fs), way_(way), held_(fs.held_folders()), resuming_(resuming) {
    // Room for the folders of most paths at once: grown a place at a time,
    // the trail was moved about as often as it was walked.
    trail_.reserve(kTrailRoom);
  }

  // Whether a held folder turned out moved midway, so that the walk must
  // be made again without held folders.
  bool stale() const { return stale_; }

  // Walks `path` from the folder the walk is in, or from the path's own
  // root.
  FileFailure run(std::string_view path, Location& out) {
    const std::size_t root = fs_.root_length(path);
    // "." stays in the same folder: it is not a step, and a part named to
    // the sysop is spelled without it. A path ending in one names a folder.
    std::vector<std::string_view> names;
    bool ends_in_separator = path.size() > root && fs_.is_separator(path.back());
    for (std::size_t at = root; at < path.size();) {
      while (at < path.size() && fs_.is_separator(path[at])) ++at;
      std::size_t end = at;
      while (end < path.size() && !fs_.is_separator(path[end])) ++end;
      const std::string_view name = path.substr(at, end - at);
      if (name == ".")
        ends_in_separator = ends_in_separator || end == path.size();
      else if (!name.empty())
        names.push_back(name);
      at = end;
    }
    std::size_t first = 0;  // the first name not walked yet
    if (root > 0 || trail_.empty()) {
      const std::string spelled(path.substr(0, root));
      trail_.clear();
      first = resume(spelled, path, names);
      if (trail_.empty()) {
        std::unique_ptr<Folder> start;
        if (FileFailure f = fs_.open_root(spelled, start); f.failed()) {
          if (f.why == Failure::kNotFound && f.part.empty()) f.part = spelled;
          return f;
        }
        trail_.push_back({std::move(start), spelled, {}, false, true});
        if (held_ != nullptr) held_->hold(spelled, {trail_.back().folder, {}, false});
      }
    }
    if (names.empty()) return at_folder(ends_in_separator, out);

    for (std::size_t k = first; k < names.size(); ++k) {
      const std::string_view name = names[k];
      const bool last = k + 1 == names.size();
      // ".." goes back to the folder the walk came from, held open: not to
      // wherever another account has moved the folder it is in meanwhile.
      if (name == ".." && (trail_.size() > 1 || at_root())) {
        if (trail_.size() > 1) trail_.pop_back();
        Place& back = trail_.back();
        if (!back.checked && !back.folder->still_at(back.path)) {
          // Moved since it was held: the walk is made anew from the root.
          stale_ = true;
          return {Failure::kChanged, {}};
        }
        back.checked = true;
        if (last) return at_folder(true, out);
        continue;
      }
      Place& here = trail_.back();
      std::string spelled = join(fs_, here.path, name, separator_before(fs_, path, name));
      FileStatus status;
      if (FileFailure f = here.folder->status(name, status); f.failed()) return f;
      if (way_ != nullptr || status.links > 1) {
        if (FileFailure f = known(here); f.failed()) return f;
        if (way_ != nullptr)
          way_->push_back(
              {here.path, here.status, spelled, status, here.folder, std::string(name)});
      }

      if (status.kind == FileKind::kLink) {
        Location led;
        if (FileFailure f = follow(name, spelled, led); f.failed()) return f;
        if (last) {
          out = std::move(led);
          out.names_folder = out.names_folder || ends_in_separator;
          return {};
        }
        // The walk is now in the folder the link led to, or in the one
        // that holds the name it led to.
        if (led.name.empty()) continue;
        if (FileFailure f = step_in(led.name, led.status, led.path, false); f.failed()) return f;
        continue;
      }

      if (last) {
        out.folder = here.folder;
        out.folder_path = here.path;
        out.name = std::string(name);
        out.path = std::move(spelled);
        out.names_folder = ends_in_separator;
        if (status.links > 1 && named_by_other(status, here, out.folder_writers)) {
          out.second_name = true;
          out.folder_owner = here.status;
        }
        out.status = std::move(status);
        return {};
      }
      // Above the first folder of a relative path there is no folder held:
      // its parent takes its place.
      if (FileFailure f = step_in(name, status, std::move(spelled), name == ".."); f.failed())
        return f;
    }
    return {};
  }

 private:
  struct Place {
    std::shared_ptr<Folder> folder;
    std::string path;   // as the path and its links spell it
    FileStatus status;  // the folder as opened, once `known`
    bool known;
    // Opened by this walk, or found where its path says; a held folder
    // above a resumed walk's is looked at when a ".." goes back to it.
    bool checked;
  };

  // Makes sure the status of `place` is at hand.
  FileFailure known(Place& place) {
    if (place.known) return {};
    if (FileFailure f = place.folder->own_status(place.status); f.failed()) return f;
    place.known = true;
    return {};
  }

  // Takes up the walk of `names` from `root` where an earlier walk of the
  // run left folders held: the deepest held folder the names before the
  // last lead to, if it is still where its path says, with the held ones
  // above it as the trail. How many names that walked; none when the root
  // itself is not held.
  std::size_t resume(const std::string& root, std::string_view path,
                     const std::vector<std::string_view>& names) {
    // The configuration's way is judged on every look, made anew.
    if (!resuming_ || held_ == nullptr || way_ != nullptr) return 0;
    const platform::HeldFolders::Held* held = held_->find(root);
    if (held == nullptr) return 0;
    // A root stays where it is, and so does the folder the run started in.
    trail_.push_back({held->folder, root, held->status, held->known, true});
    for (std::size_t k = 0; k + 1 < names.size() && names[k] != ".."; ++k) {
      std::string spelled =
          join(fs_, trail_.back().path, names[k], separator_before(fs_, path, names[k]));
      held = held_->find(spelled);
      if (held == nullptr) break;
      trail_.push_back({held->folder, std::move(spelled), held->status, held->known, false});
    }
    // One look tells whether the deepest was moved; the next above it is
    // tried then.
    while (trail_.size() > 1 && !trail_.back().folder->still_at(trail_.back().path))
      trail_.pop_back();
    trail_.back().checked = true;
    return trail_.size() - 1;
  }

  // Whether the walk stands at a root, which is its own parent.
  bool at_root() const {
    const std::string& start = trail_[0].path;
    return trail_.size() == 1 && !start.empty() && fs_.root_length(start) == start.size();
  }

  FileFailure at_folder(bool ends_in_separator, Location& out) {
    const Place& here = trail_.back();
    FileStatus own;
    if (FileFailure f = here.folder->own_status(own); f.failed()) return f;
    out.folder = here.folder;
    out.path = here.path;
    out.folder_path = here.path;
    out.name.clear();
    out.status = std::move(own);
    out.names_folder = ends_in_separator;
    return {};
  }

  // Moves the walk on into the folder `name`, seen as `status`, spelled
  // `spelled`; in place of the folder it is in when `replace` is set.
  FileFailure step_in(std::string_view name, const FileStatus& status, std::string spelled,
                      bool replace) {
    if (status.kind == FileKind::kMissing) return at_part(Failure::kNotFound, std::move(spelled));
    if (status.kind != FileKind::kDirectory)
      return at_part(Failure::kNotADirectory, std::move(spelled));
    std::unique_ptr<Folder> next;
    FileStatus opened;
    if (FileFailure f = enter(*trail_.back().folder, name, status, next, opened); f.failed())
      return f;
    Place place{std::move(next), std::move(spelled), std::move(opened), true, true};
    if (replace) {
      trail_.back() = std::move(place);
      return {};
    }
    if (held_ != nullptr) held_->hold(place.path, {place.folder, place.status, true});
    trail_.push_back(std::move(place));
    return {};
  }

  // Follows the link `name` of the folder the walk is in, spelled
  // `spelled`, to where it leads, if its owner may lead there. The owner is
  // the one read with the target, not the one seen before: a link swapped
  // in between is judged as itself.
  FileFailure follow(std::string_view name, const std::string& spelled, Location& led) {
    if (++links_ > kMaxLinks) return {Failure::kLinkLoop, {}};
    Place& here = trail_.back();
    platform::LinkReading reading;
    if (FileFailure f = here.folder->read_link(name, reading); f.failed()) return f;
    // Another account's second name for a link counts as its own link;
    // where anyone of a group, an ACL or everyone may have given it, no
    // one vouches for it.
    std::vector<platform::Writer> namers;
    if (reading.link.links > 1) {
      if (FileFailure f = known(here); f.failed()) return f;
      if (named_by_other(reading.link, here, namers) && namers.empty())
        reading.link.owner = here.status.owner;
    }
    if (reading.by_kernel) {
      led = Location{};
      led.folder = here.folder;
      led.folder_path = here.path;
      led.name = std::string(name);
      led.path = spelled;
      led.status = reading.reached;
      led.kernel_link = true;
      return judge(reading.link, led.status, false, spelled, std::move(reading.target), namers);
    }
    if (reading.target.empty()) return {Failure::kNotFound, {}};
    if (FileFailure f = run(reading.target, led); f.failed()) return f;
    // What a new file there would belong to is its folder's owner's.
    FileStatus reached = led.status;
    if (reached.kind == FileKind::kMissing)
      if (FileFailure f = led.folder->own_status(reached); f.failed()) return f;
    return judge(reading.link, reached, led.status.kind == FileKind::kMissing, spelled,
                 reading.target, namers);
  }

  // Whether `entry`, with a further name, found in the folder `place`, may
  // have been given that name by another account: the folder's owner,
  // where the entry is not theirs, or anyone else who may change the
  // folder (`namers`). Only a file's owner may name it where protected
  // hard links are on; elsewhere anyone may who may write the folder.
  // `place` is known().
  bool named_by_other(const FileStatus& entry, Place& place,
                      std::vector<platform::Writer>& namers) {
    namers.clear();
    if (entry.kind == FileKind::kDirectory || entry.links <= 1) return false;
    namers = other_writers(fs_, *place.folder, "", place.status);
    return entry.owner != place.status.owner || !namers.empty();
  }

  FileFailure judge(const FileStatus& link, const FileStatus& reached, bool missing,
                    const std::string& spelled, std::string target,
                    std::vector<platform::Writer> namers) {
    if (namers.empty() && may_follow(fs_, link, reached)) return {};
    FileFailure refused = at_part(Failure::kLinkRefused, spelled);
    refused.target = std::move(target);
    refused.link_owner = fs_.owner_name(link);
    refused.target_owner = fs_.owner_name(reached);
    refused.target_missing = missing;
    refused.writers = std::move(namers);
    return refused;
  }

  FileSystem& fs_;
  std::vector<WayStep>* way_;
  platform::HeldFolders* held_;
  bool resuming_;
  bool stale_ = false;
  int links_ = 0;
  // The folders from the walk's start to the one it is in, each held open.
  std::vector<Place> trail_;
};

}  // namespace

FileFailure locate(FileSystem& fs, const std::string& path, Location& where,
                   std::vector<WayStep>* way) {
  where = Location{};
  if (path.empty()) return {Failure::kNoName, {}};
  Walk walk(fs, way, true);
  FileFailure failure = walk.run(path, where);
  if (!walk.stale()) return failure;
  where = Location{};
  return Walk(fs, way, false).run(path, where);
}

platform::FileKind kind_at(FileSystem& fs, const std::string& path) {
  Location where;
  if (locate(fs, path, where).failed()) return FileKind::kMissing;
  return where.status.kind;
}

}  // namespace brivalto::files
