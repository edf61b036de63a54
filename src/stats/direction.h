// Which calls a statistics screen shows.
#ifndef BRIVALTO_STATS_DIRECTION_H_
#define BRIVALTO_STATS_DIRECTION_H_

#include <string>
#include <string_view>

#include "config/settings.h"
#include "texts.h"

namespace brivalto::stats {

enum class Direction { kOutgoing, kIncoming };

inline std::string_view history_file_name(Direction d) {
  return d == Direction::kOutgoing ? text::kOutboundHistory : text::kInboundHistory;
}

inline std::string_view screen_title(Direction d) {
  return d == Direction::kOutgoing ? text::kTitleOutgoing : text::kTitleIncoming;
}

// The mailer directory is put directly in front of the file name.
inline std::string history_path(const config::Settings& settings, Direction d) {
  return settings.mailer_directory + std::string(history_file_name(d));
}

inline const std::string& screen_path(const config::Settings& settings, Direction d) {
  return d == Direction::kOutgoing ? settings.outbound_screen : settings.inbound_screen;
}

}  // namespace brivalto::stats

#endif  // BRIVALTO_STATS_DIRECTION_H_
