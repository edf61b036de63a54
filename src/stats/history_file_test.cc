#include "stats/history_file.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "gtest/gtest.h"
#include "support.h"

namespace brivalto::stats {
namespace {

// A file of `records` calls, record i with node i, and `extra` stray bytes.
std::string history_bytes(int records, int extra = 0) {
  std::vector<Call> calls;
  for (int i = 1; i <= records; ++i) {
    Call c;
    c.node = i;
    calls.push_back(c);
  }
  return encode_calls(calls) + std::string(static_cast<std::size_t>(extra), '\x7E');
}

std::vector<int> delivered(const std::string& bytes, int maximum) {
  testing::TempDir dir;
  testing::write_file(dir / "h.his", bytes);
  files::RunFiles file_run(platform::system_file_system());
  HistoryFile file(file_run);
  EXPECT_TRUE(file.open(dir / "h.his"));
  file.position(static_cast<std::int16_t>(maximum));
  std::vector<int> nodes;
  HistoryRecord r;
  while (file.next(r)) nodes.push_back(r.node);
  file.close();
  return nodes;
}

TEST(HistoryFile, PositionsOnTheLastRecords) {
  struct Case {
    const char* what;
    int records, extra, maximum;
    std::vector<int> nodes;
  };
  const Case cases[] = {
      {"M equals N-1", 6, 0, 5, {2, 3, 4, 5, 6}},
      {"M above N-1", 6, 0, 50, {2, 3, 4, 5, 6}},
      {"last three", 6, 0, 3, {4, 5, 6}},
      {"last one", 6, 0, 1, {6}},
      {"M zero", 6, 0, 0, {}},
      {"M negative", 6, 0, -4, {}},
      {"M most negative", 6, 0, -32768, {}},
      {"trailing bytes never a record", 5, 40, 50, {2, 3, 4, 5}},
      {"trailing bytes with a maximum", 5, 101, 2, {4, 5}},
      {"only the first record", 1, 0, 50, {}},
      {"only the first record, M negative", 1, 0, -1, {}},
      {"shorter than a record", 0, 101, 50, {}},
      {"empty", 0, 0, 50, {}},
      {"largest maximum", 3, 0, 32767, {2, 3}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(delivered(history_bytes(c.records, c.extra), c.maximum), c.nodes) << c.what;
}

// What is left after the last whole record, for the hint about it.
TEST(HistoryFile, MeasuresTheBytesAfterTheLastWholeRecord) {
  struct Case {
    int records, extra;
    std::int64_t trailing;
  };
  for (const Case& c :
       {Case{5, 0, 0}, Case{5, 40, 40}, Case{5, 1, 1}, Case{5, 101, 101}, Case{0, 0, 0},
        Case{0, 1, 1}, Case{0, 40, 40}, Case{1, 0, 0}, Case{1, 7, 7}}) {
    testing::TempDir dir;
    testing::write_file(dir / "h.his", history_bytes(c.records, c.extra));
    files::RunFiles file_run(platform::system_file_system());
    HistoryFile file(file_run);
    ASSERT_TRUE(file.open(dir / "h.his"));
    file.position(50);
    EXPECT_EQ(file.trailing_bytes(), c.trailing) << c.records << " records, " << c.extra;
    file.close();
  }
}

// The mailer may append or the file be cut while a run reads it: the run
// lists what it counted when it positioned itself, or less, never more.
TEST(HistoryFile, DeliversOnlyTheRecordsCountedWhenPositioned) {
  struct Case {
    const char* what;
    int records, maximum;
    int appended;     // records added after positioning
    int truncate_to;  // whole records left after positioning, -1: not cut
    std::vector<int> nodes;
  };
  const Case cases[] = {
      {"appended, all counted", 6, 50, 40, -1, {2, 3, 4, 5, 6}},
      {"appended, last three", 6, 3, 40, -1, {4, 5, 6}},
      {"appended to a file of one record", 1, 50, 5, -1, {}},
      {"cut inside the counted records", 6, 50, 0, 4, {2, 3, 4}},
      {"cut before the start", 6, 2, 0, 3, {}},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    const std::string path = dir / "h.his";
    testing::write_file(path, history_bytes(c.records));
    files::RunFiles file_run(platform::system_file_system());
    HistoryFile file(file_run);
    ASSERT_TRUE(file.open(path)) << c.what;
    file.position(static_cast<std::int16_t>(c.maximum));
    std::string grown = history_bytes(c.records + c.appended);
    if (c.truncate_to >= 0) grown = history_bytes(c.truncate_to);
    std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out)
        .write(grown.data(), static_cast<std::streamsize>(grown.size()));
    if (c.truncate_to >= 0) std::filesystem::resize_file(path, grown.size());
    std::vector<int> nodes;
    HistoryRecord r;
    while (file.next(r)) nodes.push_back(r.node);
    EXPECT_EQ(nodes, c.nodes) << c.what;
  }
}

TEST(HistoryFile, OpenFailsForMissingFilesAndDirectories) {
  testing::TempDir dir;
  files::RunFiles file_run(platform::system_file_system());
  HistoryFile file(file_run);
  EXPECT_FALSE(file.open(dir / "none.his"));
  EXPECT_FALSE(file.open(dir.path()));
}

// The file holds fewer records when read than when they were counted: the
// calls delivered are not the calls counted, and the read says so.
TEST(HistoryFile, AFileThatShrinksUnderTheRunFailsTheRead) {
  for (std::uintmax_t left : {0u, 102u * 3, 102u * 3 + 50}) {
    testing::TempDir dir;
    testing::write_file(dir / "h.his", history_bytes(2000));
    files::RunFiles file_run(platform::system_file_system());
    HistoryFile file(file_run);
    ASSERT_TRUE(file.open(dir / "h.his"));
    file.position(1500);
    std::filesystem::resize_file(dir / "h.his", left);
    HistoryRecord r;
    while (file.next(r)) {
    }
    EXPECT_TRUE(file.read_failed()) << left;
    EXPECT_EQ(file.failure().why, platform::Failure::kChanged) << left;
  }
  // Grown meanwhile, it still gives exactly the records counted.
  testing::TempDir dir;
  testing::write_file(dir / "h.his", history_bytes(10));
  files::RunFiles file_run(platform::system_file_system());
  HistoryFile file(file_run);
  ASSERT_TRUE(file.open(dir / "h.his"));
  file.position(5);
  testing::write_file(dir / "h.his", history_bytes(20));
  int count = 0;
  HistoryRecord r;
  while (file.next(r)) ++count;
  EXPECT_EQ(count, 5);
  EXPECT_FALSE(file.read_failed());
}

}  // namespace
}  // namespace brivalto::stats
