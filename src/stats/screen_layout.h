// The pieces of a statistics screen, byte for byte: an 80-column ANSI text
// screen in code page 437 with CR LF line ends.
#ifndef BRIVALTO_STATS_SCREEN_LAYOUT_H_
#define BRIVALTO_STATS_SCREEN_LAYOUT_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "date.h"
#include "stats/direction.h"
#include "stats/history_record.h"

namespace brivalto::stats {

// Rows a screen shows at least; empty rows fill up to it.
inline constexpr int kMinimumRows = 15;
// Bytes any one line of a screen takes at most: its visible places, each
// fixed sequence of it and every number at its widest fit easily.
inline constexpr std::size_t kLineRoom = 512;

// Clear screen, box top, title line with BBS name and date, column heads.
std::string screen_header(Direction direction, std::string_view bbs_name, const Date& today);
// Appends one listed call to `out`; `address` is format_address(record).
// Numbers wider than their fields widen the row.
void screen_call_row(const HistoryRecord& record, std::string_view address, std::string& out);
const std::string& screen_empty_row();
// Box bottom with the signature, and the shadow under the box.
const std::string& screen_footer();

}  // namespace brivalto::stats

#endif  // BRIVALTO_STATS_SCREEN_LAYOUT_H_
