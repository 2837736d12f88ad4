// The write log of tools/logged_device and the power-cut states built from
// it, on a small log whose marks and flushes fall between the writes.
#include "tools/logged_device/power_cut_states.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "testing/test_support.h"
#include "tools/logged_device/write_log.h"

namespace vastrel::tools {
namespace {

LogRecord Write(uint64_t offset) { return {RecordKind::kWrite, offset, std::string(3, 'w')}; }
LogRecord Flush() { return {RecordKind::kFlush}; }
LogRecord Mark() { return {RecordKind::kMark}; }

// Records 0 to 9; writes at 1, 2, 4, 6, 7, 9 (writes 1 to 6), flushes at 0,
// 3 and 8, the mark at 5, between writes 3 and 4.
std::vector<LogRecord> SmallLog() {
  return {Flush(), Write(0), Write(1), Flush(), Write(2),
          Mark(),  Write(3), Write(4), Flush(), Write(5)};
}

TEST(WriteLog, ReadsBackWhatWasAppendedAndRejectsACutLog) {
  testing::TempFolder folder;
  const std::string path = folder.Path("log");
  {
    WriteLogAppender log(path);
    ASSERT_EQ(log.AppendWrite(4096, std::string("\0ab", 3)), 0);
    ASSERT_EQ(log.AppendFlush(), 0);
    ASSERT_EQ(log.AppendMark(), 0);
    ASSERT_EQ(log.AppendWrite(0, "z"), 0);
  }
  const std::vector<LogRecord> records = ReadWriteLog(path);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].kind, RecordKind::kWrite);
  EXPECT_EQ(records[0].offset, 4096u);
  EXPECT_EQ(records[0].bytes, std::string("\0ab", 3));
  EXPECT_EQ(records[1].kind, RecordKind::kFlush);
  EXPECT_EQ(records[2].kind, RecordKind::kMark);
  EXPECT_EQ(records[3].bytes, "z");

  const std::string whole = testing::ReadBytes(path);
  testing::WriteBytes(path, whole.substr(0, whole.size() - 1));
  EXPECT_THROW(ReadWriteLog(path), std::runtime_error);
}

TEST(PowerCutStates, PrefixesCountAfterTheMarkFromTheFirstWriteAfterIt) {
  const std::vector<LogRecord> records = SmallLog();
  std::map<std::string, bool> after;
  for (const PowerCutState& state : PowerCutStates(records, 0))
    after[state.name] = state.after_mark;
  const std::map<std::string, bool> expected = {
      {"prefix:0", false}, {"prefix:1", false}, {"prefix:2", false}, {"prefix:3", true},
      {"prefix:4", true},  {"prefix:5", true},  {"prefix:6", true}};
  EXPECT_EQ(after, expected);
  EXPECT_EQ(StateWrites(records, "prefix:3"), (std::vector<size_t>{1, 2, 4}));
}

TEST(PowerCutStates, SubsetsKeepEverythingFlushedAndNoPrefixOrRepeat) {
  const std::vector<LogRecord> records = SmallLog();
  // Stretch 1 holds writes at 1 and 2 and ends before the mark; stretch 2
  // holds 4, 6 and 7 and ends after it. Stretches 0 and 3 have no subset
  // that is not a prefix.
  const std::map<size_t, std::vector<size_t>> stretch_writes = {{1, {1, 2}}, {2, {4, 6, 7}}};
  const std::map<size_t, std::vector<size_t>> flushed_before = {{1, {}}, {2, {1, 2}}};
  std::set<std::vector<size_t>> seen;
  int subsets = 0;
  for (const PowerCutState& state : PowerCutStates(records, 40)) {
    const std::vector<size_t> writes = StateWrites(records, state.name);
    EXPECT_TRUE(seen.insert(writes).second) << state.name << " repeats a state";
    if (!state.name.starts_with("subset:")) continue;
    ++subsets;
    const size_t stretch = std::stoul(state.name.substr(7));
    ASSERT_TRUE(stretch_writes.contains(stretch)) << state.name;
    EXPECT_EQ(state.after_mark, stretch == 2) << state.name;
    const std::vector<size_t>& before = flushed_before.at(stretch);
    ASSERT_TRUE(std::equal(before.begin(), before.end(), writes.begin())) << state.name;
    const std::vector<size_t> kept(writes.begin() + before.size(), writes.end());
    const std::vector<size_t>& all = stretch_writes.at(stretch);
    EXPECT_TRUE(std::includes(all.begin(), all.end(), kept.begin(), kept.end())) << state.name;
    EXPECT_FALSE(std::equal(kept.begin(), kept.end(), all.begin())) << state.name << " is a prefix";
  }
  // Of the non-prefix subsets, stretch 1 has one and stretch 2 four: 40
  // seeds find them all.
  EXPECT_EQ(subsets, 5);
}

TEST(PowerCutStates, NamesOfNoStateOfTheLogAreRejected) {
  const std::vector<LogRecord> records = SmallLog();
  for (const char* name :
       {"prefix:7", "prefix:", "prefix:1x", "subset:4:1", "subset:1", "other:1"}) {
    EXPECT_THROW(StateWrites(records, name), std::invalid_argument) << name;
  }
}

}  // namespace
}  // namespace vastrel::tools
