// The warnings of a run are all counted but only the first held.
#include "engine/run_warnings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "testing/recording.h"

namespace vastrel {
namespace {

// Two passes, the second over lines before the first's: the lines kept are
// the first by line, in line order, whichever pass told them, and the count
// of the rest ends the list.
TEST(RunWarnings, KeepsTheFirstByLineAndCountsTheRest) {
  struct Case {
    int first_pass, second_pass;  // warnings each pass tells
  };
  for (const Case c : {Case{3, 2}, Case{400, 100}, Case{400, 101}, Case{5000, 7000}}) {
    SCOPED_TRACE(std::to_string(c.first_pass) + " + " + std::to_string(c.second_pass));
    RunWarnings warnings;
    // The first pass tells even lines from the end; the second odd ones.
    for (int i = c.first_pass; i > 0; --i) warnings.UndefinedPoint(2 * i, i);
    for (int i = 1; i <= c.second_pass; ++i) warnings.OutsideLot(2 * i - 1, "B01");
    testing::RecordingWarnings log;
    warnings.ReportTo(log);
    std::vector<int64_t> told;
    for (int i = 1; i <= c.first_pass; ++i) told.push_back(2 * i);
    for (int i = 1; i <= c.second_pass; ++i) told.push_back(2 * i - 1);
    std::sort(told.begin(), told.end());
    const size_t kept = std::min(told.size(), RunWarnings::kKept);
    told.resize(kept);
    std::vector<int64_t> lines;
    for (const std::string& line : log.lines) {
      if (line.starts_with("警告: ")) lines.push_back(std::stoll(line.substr(line.find(": ") + 2)));
    }
    EXPECT_EQ(lines, told);
    EXPECT_EQ(log.counted, c.first_pass + c.second_pass);
    const size_t rest = c.first_pass + c.second_pass - kept;
    if (rest == 0) {
      EXPECT_EQ(log.lines.size(), kept);
    } else {
      EXPECT_EQ(log.lines.back(), "ほか " + std::to_string(rest) + " 件の警告");
    }
    // Each warning carries its line; the count of the rest names none.
    std::vector<int64_t> numbers = told;
    if (rest > 0) numbers.push_back(0);
    EXPECT_EQ(log.line_numbers, numbers);
  }
}

// A warning of the input as a whole carries line 0 and comes first; the
// others carry the line they were told on, in line order.
TEST(RunWarnings, EachCarriesTheLineItNames) {
  RunWarnings warnings;
  warnings.LotNotEnded(12, 3, "L", true);
  warnings.ValueCut(7, "点名称", 30, "P");
  warnings.NoPointsNorLots();
  warnings.OddRecordCodes(4, "小文字があります", "a01", 2);
  testing::RecordingWarnings log;
  warnings.ReportTo(log);
  EXPECT_EQ(log.line_numbers, (std::vector<int64_t>{0, 4, 7, 12}));
}

}  // namespace
}  // namespace vastrel
