// The temporary files being written, for the termination handlers, which
// remove them before the process ends. A fixed table: the handlers may
// neither allocate nor wait. Changed only while the file system's
// hold_termination() is in force.
#ifndef BRIVALTO_FILES_PENDING_REMOVALS_H_
#define BRIVALTO_FILES_PENDING_REMOVALS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace brivalto::files::pending_removals {

inline constexpr std::size_t kNameMax = 4096;
// `folder` and `name` as a Folder's termination_handle() and
// termination_name() give them. False when the table is full, the name too
// long for it, or a handler has already run, so that no new temporary file
// is made.
bool add(std::intptr_t folder, std::string_view name);
void drop(std::intptr_t folder, std::string_view name);
// For the handlers: calls `remove` on every entry and closes the table.
void remove_all(void (*remove)(std::intptr_t folder, const char* name));
// What prepare_process() is given: removes every entry from the disk.
void remove_all_at_termination();
// Empties the table and opens it again, for tests that play a handler's part.
void reset();

}  // namespace brivalto::files::pending_removals

#endif  // BRIVALTO_FILES_PENDING_REMOVALS_H_
