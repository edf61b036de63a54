#include "files/pending_removals.h"

#include <cstring>

#include "platform/file_system.h"

namespace brivalto::files::pending_removals {

namespace {
constexpr int kSlots = 8;
// Which slots hold a name, apart from the names: a run that writes one
// screen at a time touches one page of the table, not every slot's.
bool used[kSlots];
std::intptr_t folders[kSlots];
char names[kSlots][kNameMax];
bool closed = false;
}  // namespace

bool add(std::intptr_t folder, std::string_view name) {
  if (closed || name.empty() || name.size() >= kNameMax) return false;
  for (int i = 0; i < kSlots; ++i) {
    if (used[i]) continue;
    std::memcpy(names[i], name.data(), name.size());
    names[i][name.size()] = '\0';
    folders[i] = folder;
    used[i] = true;
    return true;
  }
  return false;
}

void drop(std::intptr_t folder, std::string_view name) {
  for (int i = 0; i < kSlots; ++i)
    if (used[i] && folders[i] == folder && name == names[i]) used[i] = false;
}

void remove_all(void (*remove)(std::intptr_t folder, const char* name)) {
  closed = true;
  for (int i = 0; i < kSlots; ++i) {
    if (used[i]) remove(folders[i], names[i]);
    used[i] = false;
  }
}

void remove_all_at_termination() { remove_all(platform::remove_at_termination); }

void reset() {
  for (bool& slot : used) slot = false;
  closed = false;
}

}  // namespace brivalto::files::pending_removals
