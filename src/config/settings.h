// Everything the configuration file sets.
#ifndef BRIVALTO_CONFIG_SETTINGS_H_
#define BRIVALTO_CONFIG_SETTINGS_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "config/text_list.h"

namespace brivalto::config {

// Limits of the text values, in characters; longer values are cut.
inline constexpr std::size_t kPathLimit = 128;
inline constexpr std::size_t kScreenFileLimit = 128;
inline constexpr std::size_t kBbsNameLimit = 30;
inline constexpr std::size_t kIgnoreEntryLimit = 20;

// All texts are code page 437 bytes, stored as read (no folding, no trimming).
// A default-constructed Settings is the initial state.
struct Settings {
  std::string mailer_directory;  // pfad: put directly before "outbound.his"
  std::int16_t period = 0;       // zeitraum: days back a listed call may lie
  std::int16_t maximum = 0;      // maximal: records considered from each file's end
  std::string outbound_screen;   // outbound
  std::string inbound_screen;    // inbound
  std::string bbs_name;          // bbs
  TextList ignore_list;          // ignore: address texts left out
};

}  // namespace brivalto::config

#endif  // BRIVALTO_CONFIG_SETTINGS_H_
