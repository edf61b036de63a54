// The file system as one run sees it: the system's, with every folder the
// run walks to held open until the run ends.
#ifndef BRIVALTO_FILES_RUN_FILE_SYSTEM_H_
#define BRIVALTO_FILES_RUN_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace brivalto::files {

// Passes its calls on to the wrapped system unchanged, except held_folders(), which answers with a
// store of this object's own. Code that takes a platform::FileSystem can so work on a run's held
// folders without knowing this type.
class RunFileSystem final : public platform::FileSystem {
 public:
  // Only a reference is kept, so `system` has to outlive this object.
  explicit RunFileSystem(platform::FileSystem& system) : system_(system) {}

  // Never null here, and the pointer is good only while this object lives.
  platform::HeldFolders* held_folders() override { return &held_; }

  const platform::PathSyntax& syntax() const override { return system_.syntax(); }
  bool same_name(std::string_view a, std::string_view b) const override {
    return system_.same_name(a, b);
  }
  // Opening a root puts nothing into `held_`; that is left to the code that uses held_folders().
  platform::FileFailure open_root(std::string_view root,
                                  std::unique_ptr<platform::Folder>& folder) override {
    return system_.open_root(root, folder);
  }
  std::string current_folder_name() override { return system_.current_folder_name(); }
  std::string owner_id(const platform::FileStatus& status) const override {
    return system_.owner_id(status);
  }
  std::string run_account_id() const override { return system_.run_account_id(); }
  std::vector<std::string> administrator_ids() const override {
    return system_.administrator_ids();
  }
  std::string owner_name(const platform::FileStatus& status) const override {
    return system_.owner_name(status);
  }
  bool has_numbered_owners() const override { return system_.has_numbered_owners(); }
  std::uint32_t run_account() const override { return system_.run_account(); }
  std::string group_name(std::uint32_t group) const override { return system_.group_name(group); }
  bool is_private_group(std::uint32_t group) const override {
    return system_.is_private_group(group);
  }
  bool random_bytes(unsigned char* bytes, std::size_t count) override {
    return system_.random_bytes(bytes, count);
  }
  void pause_milliseconds(int milliseconds) override { system_.pause_milliseconds(milliseconds); }
  // Holding and releasing both reach the same wrapped system, so a hold taken through this object
  // can be released through it.
  void hold_termination() override { system_.hold_termination(); }
  void release_termination() override { system_.release_termination(); }

 private:
  platform::FileSystem& system_;
  // A member by value, so it goes when this object does and is shared with no other run.
  platform::HeldFolders held_;
};

}  // namespace brivalto::files

#endif  // BRIVALTO_FILES_RUN_FILE_SYSTEM_H_
