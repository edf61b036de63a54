#include "files/locate.h"

#include <string_view>
#include <utility>
#include <vector>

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
// place since then is not entered.
FileFailure enter(Folder& folder, std::string_view name, const FileStatus& seen,
                  std::unique_ptr<Folder>& next) {
  if (FileFailure f = folder.open_folder(name, next); f.failed()) {
    // Seen as a folder a moment ago.
    if (f.why == Failure::kNotADirectory || f.why == Failure::kNotFound) f.why = Failure::kChanged;
    return f;
  }
  FileStatus opened;
  if (FileFailure f = next->own_status(opened); f.failed()) return f;
  if (!(opened.identity == seen.identity)) return {Failure::kChanged, {}};
  return {};
}

class Walk {
 public:
  explicit Walk(FileSystem& fs) : fs_(fs) {}

  // Walks `path` from `folder`, spelled `folder_path`, or from the path's
  // own root.
  FileFailure run(std::shared_ptr<Folder> folder, std::string folder_path, std::string_view path,
                  Location& out) {
    const std::size_t root = fs_.root_length(path);
    if (root > 0 || !folder) {
      std::unique_ptr<Folder> start;
      const std::string spelled(path.substr(0, root));
      if (FileFailure f = fs_.open_root(spelled, start); f.failed()) {
        if (f.why == Failure::kNotFound && f.part.empty()) f.part = spelled;
        return f;
      }
      folder = std::move(start);
      folder_path = spelled;
    }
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
    if (names.empty())
      return at_folder(std::move(folder), std::move(folder_path), ends_in_separator, out);

    for (std::size_t k = 0; k < names.size(); ++k) {
      const std::string_view name = names[k];
      const bool last = k + 1 == names.size();
      std::string spelled = join(fs_, folder_path, name, separator_before(fs_, path, name));
      FileStatus status;
      if (FileFailure f = folder->status(name, status); f.failed()) return f;

      if (status.kind == FileKind::kLink) {
        Location led;
        if (FileFailure f = follow(folder, folder_path, name, spelled, led); f.failed()) return f;
        if (last) {
          out = std::move(led);
          out.names_folder = out.names_folder || ends_in_separator;
          return {};
        }
        if (led.name.empty()) {
          folder = std::move(led.folder);
          folder_path = std::move(led.path);
          continue;
        }
        status = led.status;
        folder = std::move(led.folder);
        spelled = std::move(led.path);
        if (FileFailure f = step_in(folder, led.name, status, spelled); f.failed()) return f;
        folder_path = std::move(spelled);
        continue;
      }

      if (last) {
        out.folder = std::move(folder);
        out.folder_path = std::move(folder_path);
        out.name = std::string(name);
        out.path = std::move(spelled);
        out.status = std::move(status);
        out.names_folder = ends_in_separator;
        return {};
      }
      if (FileFailure f = step_in(folder, name, status, spelled); f.failed()) return f;
      folder_path = std::move(spelled);
    }
    return {};
  }

 private:
  FileFailure at_folder(std::shared_ptr<Folder> folder, std::string folder_path,
                        bool ends_in_separator, Location& out) {
    FileStatus own;
    if (FileFailure f = folder->own_status(own); f.failed()) return f;
    out.folder = std::move(folder);
    out.path = folder_path;
    out.folder_path = std::move(folder_path);
    out.name.clear();
    out.status = std::move(own);
    out.names_folder = ends_in_separator;
    return {};
  }

  // Moves `folder` on to its folder `name`, seen as `status`, spelled
  // `spelled`.
  static FileFailure step_in(std::shared_ptr<Folder>& folder, std::string_view name,
                             const FileStatus& status, const std::string& spelled) {
    if (status.kind == FileKind::kMissing) return at_part(Failure::kNotFound, spelled);
    if (status.kind != FileKind::kDirectory) return at_part(Failure::kNotADirectory, spelled);
    std::unique_ptr<Folder> next;
    if (FileFailure f = enter(*folder, name, status, next); f.failed()) return f;
    folder = std::move(next);
    return {};
  }

  // Follows the link `name` of `folder`, spelled `spelled`, to where it
  // leads, if its owner may lead there. The owner is the one read with the
  // target, not the one seen before: a link swapped in between is judged
  // as itself.
  FileFailure follow(const std::shared_ptr<Folder>& folder, const std::string& folder_path,
                     std::string_view name, const std::string& spelled, Location& led) {
    if (++links_ > kMaxLinks) return {Failure::kLinkLoop, {}};
    FileStatus link;
    std::string target;
    if (FileFailure f = folder->read_link(name, link, target); f.failed()) return f;
    if (target.empty()) return {Failure::kNotFound, {}};
    if (FileFailure f = run(folder, folder_path, target, led); f.failed()) return f;
    // What a new file there would belong to is its folder's owner's.
    FileStatus reached = led.status;
    if (reached.kind == FileKind::kMissing)
      if (FileFailure f = led.folder->own_status(reached); f.failed()) return f;
    if (fs_.may_follow(link, reached)) return {};
    FileFailure refused = at_part(Failure::kLinkRefused, spelled);
    refused.target = std::move(target);
    refused.link_owner = fs_.owner_name(link);
    refused.target_owner = fs_.owner_name(reached);
    refused.target_missing = led.status.kind == FileKind::kMissing;
    return refused;
  }

  FileSystem& fs_;
  int links_ = 0;
};

}  // namespace

FileFailure locate(FileSystem& fs, const std::string& path, Location& where) {
  where = Location{};
  if (path.empty()) return {Failure::kNoName, {}};
  return Walk(fs).run(nullptr, {}, path, where);
}

platform::FileKind kind_at(FileSystem& fs, const std::string& path) {
  Location where;
  if (locate(fs, path, where).failed()) return FileKind::kMissing;
  return where.status.kind;
}

}  // namespace brivalto::files
