/*
 * Narrows a failed file operation down to the part of the path that caused it, by probing the file
 * system upwards from the full path; the part stays empty when there is nothing more specific to
 * report.
 */
#include <string>

#include "platform/platform.h"

namespace brivalto::platform {

std::string parent_directory(const FileSystem& fs, const std::string& path) {
  std::string parent = path.substr(0, fs.name_start(path));
  // Drops one trailing separator, so "/a/b" gives "/a", but keeps roots such as "/" and "C:/"
  // whole.
  while (parent.size() > 1 && fs.is_separator(parent.back()) &&
         !fs.is_separator(parent[parent.size() - 2]) && parent[parent.size() - 2] != ':')
    parent.pop_back();
  return parent;
}

namespace {

bool exists(FileSystem& fs, const std::string& path) {
  // A bare file name has an empty parent, which counts as existing.
  return path.empty() || fs.kind(path) != FileKind::kMissing;
}

// The nearest part above `path` that exists, and the part right below it on
// the way to `path` (the path itself when its directory exists).
void nearest_existing(FileSystem& fs, const std::string& path, std::string& existing,
                      std::string& below) {
  below = path;
  existing = parent_directory(fs, below);
  while (!exists(fs, existing)) {
    std::string up = parent_directory(fs, existing);
    // A root is its own parent, so a missing drive would otherwise loop forever.
    if (up == existing) break;
    below = existing;
    existing = up;
  }
}

}  // namespace

FileFailure locate_failure(FileSystem& fs, Failure why, const std::string& path) {
  FileFailure failure{why, {}};
  std::string existing, below;
  switch (why) {
    case Failure::kNotFound:
      nearest_existing(fs, path, existing, below);
      // With only /a present, /a/b/c reports /a/b; if just the last name is missing, part stays
      // empty.
      if (below != path) failure.part = below;
      break;
    case Failure::kNotADirectory: {
      nearest_existing(fs, path, existing, below);
      FileKind kind = existing.empty() ? FileKind::kDirectory : fs.kind(existing);
      // The walk can end on a missing root, which is not blamed here.
      if (kind != FileKind::kDirectory && kind != FileKind::kMissing) failure.part = existing;
      break;
    }
    case Failure::kDirectoryAccessDenied:
      failure.part = fs.directory_named(path);
      if (failure.part.empty()) failure.part.push_back('.');
      break;
    default:
      break;
  }
  return failure;
}

}  // namespace brivalto::platform
