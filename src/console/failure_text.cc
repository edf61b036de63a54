#include "console/failure_text.h"

#include <filesystem>
#include <system_error>

#include "texts.h"

namespace brivalto {

namespace {

namespace fs = std::filesystem;

fs::file_status status_of(const fs::path& path) {
  std::error_code ignored;
  return fs::status(path.empty() ? fs::path(".") : path, ignored);
}

// The nearest part above `path` that exists, and the part right below it on
// the way to `path` (the path itself when its directory exists). Status
// only: nothing is opened.
void nearest_existing(const std::string& path, fs::path& existing, fs::path& below) {
  below = fs::path(path);
  existing = below.parent_path();
  while (!fs::exists(status_of(existing))) {
    fs::path up = existing.parent_path();
    if (existing.empty() || up == existing) break;
    below = existing;
    existing = up;
  }
}

std::string with_part(std::string_view words, const fs::path& part) {
  return std::string(words) + (part.empty() ? std::string(".") : part.string());
}

// The directory a new file of `path` goes into, its links resolved, since
// that is where the permission is missing.
fs::path directory_of(const std::string& path) {
  std::error_code ec;
  fs::path resolved = fs::weakly_canonical(fs::path(path), ec);
  return (ec ? fs::path(path) : resolved).parent_path();
}

}  // namespace

std::string failure_text(platform::Failure failure, const std::string& path) {
  using platform::Failure;
  switch (failure) {
    case Failure::kNotFound: {
      fs::path existing, below;
      nearest_existing(path, existing, below);
      if (below == fs::path(path)) return std::string(text::kReasonNotFound);
      return with_part(text::kReasonDirectoryNotFound, below);
    }
    case Failure::kAccessDenied:
      return std::string(text::kReasonAccessDenied);
    case Failure::kDirectoryAccessDenied:
      return with_part(text::kReasonDirectoryAccessDenied, directory_of(path));
    case Failure::kIsDirectory:
      return std::string(text::kReasonIsDirectory);
    case Failure::kNotADirectory: {
      fs::path existing, below;
      nearest_existing(path, existing, below);
      fs::file_status st = status_of(existing);
      if (fs::exists(st) && !fs::is_directory(st))
        return with_part(text::kReasonNotADirectoryNamed, existing);
      return std::string(text::kReasonNotADirectory);
    }
    case Failure::kNotRegularFile:
      return std::string(text::kReasonNotRegularFile);
    case Failure::kMailerFile:
      return std::string(text::kReasonMailerFile);
    case Failure::kFifoWithoutReader:
      return std::string(text::kReasonFifoWithoutReader);
    case Failure::kDiskFull:
      return std::string(text::kReasonDiskFull);
    case Failure::kFileTooLarge:
      return std::string(text::kReasonFileTooLarge);
    case Failure::kReadOnlyFileSystem:
      return std::string(text::kReasonReadOnlyFileSystem);
    case Failure::kIoError:
      return std::string(text::kReasonIoError);
    case Failure::kNameTooLong:
      return std::string(text::kReasonNameTooLong);
    case Failure::kLinkLoop:
      return std::string(text::kReasonLinkLoop);
    case Failure::kNoName:
      return std::string(text::kReasonNoName);
    case Failure::kNone:
    case Failure::kOther:
      break;
  }
  return std::string(text::kReasonOther);
}

void write_reason(Console& console, std::string_view reason) {
  std::string line(text::kReason);
  line += reason;
  line += text::kLineEnd;
  console.write_error(line);
}

void report_failure(Console& console, platform::Failure failure, const std::string& path) {
  write_reason(console, failure_text(failure, path));
}

}  // namespace brivalto
