// Writes mailer history records: the examples, the test fixtures and the
// benchmark's input all come from here.
#ifndef BRIVALTO_TOOLS_HISTORY_WRITER_H_
#define BRIVALTO_TOOLS_HISTORY_WRITER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brivalto {

struct Call {
  int year = 1997, month = 9, day = 5, hour = 12, minute = 0;
  int zone = 2, net = 240, node = 5, point = 0;
  std::string name = "Test Box";   // up to 69 bytes fit the record
  std::optional<int> name_length;  // stored length when it is to differ from name.size()
  int duration = 60;               // seconds
  std::int64_t bytes_received = 0;
  std::int64_t bytes_sent = 0;
};

// The 102 bytes of one record. Bytes the reader ignores get a fixed filler,
// so that a reader relying on them would be caught.
std::string encode_call(const Call& call);

// All records in order, each encoded.
std::string encode_calls(const std::vector<Call>& calls);

// Call number `i` of a made-up series, for benchmarks: the same `i` always
// gives the same call, and its fields take many different values.
Call generated_call(std::int64_t i);

// Writes the first `count` calls of the series to `path`, in large blocks.
// False when the file cannot be written.
bool write_generated_history(const std::string& path, std::int64_t count);

// Reads one call from a line "YYYY-MM-DD HH:MM ADDRESS SECONDS SENT RECEIVED NAME",
// where ADDRESS is zone:net/node or zone:net/node.point and SENT and RECEIVED
// are byte counts. False when the line is not of that form.
bool parse_call(std::string_view line, Call& call);

}  // namespace brivalto

#endif  // BRIVALTO_TOOLS_HISTORY_WRITER_H_
