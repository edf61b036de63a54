/*
 * Turns calls into fixed 102-byte binary records and gets calls from text lines or from a running
 * index. Each record is built by encode_call, which places the fields at fixed offsets with put16
 * and put32; the list and file writers only join its results. No state is kept between calls, so
 * the same input gives the same bytes.
 */
#include "history_writer.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace brivalto {

namespace {

// Low byte first: 2026 is 0x07EA and is stored as EA 07. Only the low 16 bits are kept, and out
// must already reach past at + 1.
void put16(std::string& out, std::size_t at, int value) {
  auto v = static_cast<std::uint16_t>(value);
  out[at] = static_cast<char>(v & 0xFF);
  out[at + 1] = static_cast<char>(v >> 8);
}

void put32(std::string& out, std::size_t at, std::int64_t value) {
  auto v = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

std::string encode_call(const Call& call) {
  // The filler stays wherever no field is written: bytes 10 and 11, the name's unused tail, and
  // the last two bytes.
  std::string out(102, '\xA5');
  put16(out, 0, call.year);
  put16(out, 2, call.month);
  put16(out, 4, call.day);
  put16(out, 6, call.hour);
  put16(out, 8, call.minute);
  put16(out, 12, call.zone);
  put16(out, 14, call.net);
  put16(out, 16, call.node);
  put16(out, 18, call.point);
  // The name has bytes 21 to 89; a 70th character would run into the duration at 90.
  std::size_t stored = std::min<std::size_t>(call.name.size(), 69);
  // A name_length that is set replaces the real length, so a record can claim a length its name
  // does not have. Only the low byte is kept: 300 becomes 44.
  out[20] = static_cast<char>(call.name_length.value_or(static_cast<int>(stored)) & 0xFF);
  std::copy_n(call.name.begin(), stored, out.begin() + 21);
  put16(out, 90, call.duration);
  // Received comes before sent here, the reverse of their order in a text line.
  put32(out, 92, call.bytes_received);
  put32(out, 96, call.bytes_sent);
  return out;
}

std::string encode_calls(const std::vector<Call>& calls) {
  std::string out;
  out.reserve(calls.size() * 102);
  for (const Call& c : calls) out += encode_call(c);
  return out;
}

Call generated_call(std::int64_t i) {
  Call c;
  c.year = 2026;
  c.month = static_cast<int>(1 + i % 12);
  // Stops at 28, so the day exists in every month.
  c.day = static_cast<int>(1 + i % 28);
  c.hour = static_cast<int>(i % 24);
  c.minute = static_cast<int>(i % 60);
  c.zone = 2;
  c.net = static_cast<int>(200 + i % 50);
  c.node = static_cast<int>(i % 1000);
  c.point = static_cast<int>(i % 3);
  c.name = "Generated System " + std::to_string(i % 997);
  c.duration = static_cast<int>(i % 3600);
  c.bytes_sent = (i * 7919) % 2000000;
  c.bytes_received = (i * 104729) % 3000000;
  return c;
}

bool write_generated_history(const std::string& path, std::int64_t count) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::string block;
  for (std::int64_t i = 0; i < count; ++i) {
    block += encode_call(generated_call(i));
    // Writes in blocks of about 1 MiB, which bounds the memory however large the count: 10281
    // records make 1048662 bytes, the first size to reach the limit.
    if (block.size() >= (1u << 20)) {
      out << block;
      block.clear();
    }
  }
  // The rest that never filled a block; for a count of 0 it is empty, and so is the file.
  out << block;
  out.close();
  return static_cast<bool>(out);
}

// On false, call may already hold some of the line's fields, so its content is of use only after
// true.
bool parse_call(std::string_view line, Call& call) {
  // sscanf needs a terminating null, which a string_view does not promise.
  std::string text(line);
  int consumed = 0;
  long long sent = 0, received = 0;
  call.point = 0;
  int fields = std::sscanf(text.c_str(), "%d-%d-%d %d:%d %d:%d/%d.%d %d %lld %lld %n", &call.year,
                           &call.month, &call.day, &call.hour, &call.minute, &call.zone, &call.net,
                           &call.node, &call.point, &call.duration, &sent, &received, &consumed);
  // %n is not counted, so 12 means every field including the point. For "2:240/100 60" the scan
  // stops at the missing dot with 8 fields, and the line is read again from its start without a
  // point.
  if (fields != 12) {
    call.point = 0;
    consumed = 0;
    fields = std::sscanf(text.c_str(), "%d-%d-%d %d:%d %d:%d/%d %d %lld %lld %n", &call.year,
                         &call.month, &call.day, &call.hour, &call.minute, &call.zone, &call.net,
                         &call.node, &call.duration, &sent, &received, &consumed);
    if (fields != 11) return false;
  }
  if (consumed <= 0) return false;
  call.bytes_sent = sent;
  call.bytes_received = received;
  // consumed stands after the blanks that follow the last number, so the name is all the rest,
  // inner spaces included.
  call.name = text.substr(static_cast<std::size_t>(consumed));
  // Clears a length left in a reused call, so that encode_call takes it from the name.
  call.name_length.reset();
  return true;
}

}  // namespace brivalto
