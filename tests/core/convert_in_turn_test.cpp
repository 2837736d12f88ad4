// The window's batch with a sink of its own for a file: each sink sees its
// file's features alone, and a failed file is told as failed.
#include "ui/core/convert_in_turn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/test_support.h"

namespace vastrel {
namespace {

using testing::TempFolder;

// The names of the points and lots a sink was handed, in order.
class NameSink final : public LayerSink {
 public:
  void AddPoint(const PointFeature& point) override { names.emplace_back(point.name); }
  void AddLot(const LotFeature& lot) override { names.emplace_back(lot.name); }
  void EndPoints() override {}
  std::vector<std::string> names;
};

class RecordedProgress final : public BatchProgress {
 public:
  bool StopRequested() override { return false; }
  void Starting(size_t) override {}
  void Converted(size_t index) override { told.push_back("converted " + std::to_string(index)); }
  void Failed(size_t index, const std::exception&) override {
    told.push_back("failed " + std::to_string(index));
  }
  std::vector<std::string> told;
};

TEST(ConvertInTurn, EachFilesSinkSeesThatFileAlone) {
  struct Case {
    const char* name;
    const char* survey;
    bool with_sink;
  };
  const Case cases[] = {
      {"a", "A01,1,PA,1,2,3\r\nA01,2,QA,4,5,6\r\nD00,1,LA,2\r\nB01,1\r\nB01,2\r\nD99\r\n", true},
      // A point handed over before the line that fails the file.
      {"b", "A01,1,PB,1,2,3\r\nA01,x,QB,4,5,6\r\n", true},
      {"c", "A01,1,PC,1,2,3\r\n", false},
      {"d", "A01,7,PD,1,2,3\r\n", true},
  };
  TempFolder folder;
  std::vector<NameSink> sinks(std::size(cases));
  std::vector<FileToConvert> files;
  std::vector<testing::RecordingLog> logs(std::size(cases));
  std::vector<testing::RecordingWarnings> warnings(std::size(cases));
  std::vector<ConversionHost> hosts;
  NoEventPump pump;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string input = folder.Path(std::string(cases[i].name) + ".sim");
    testing::WriteBytes(input, cases[i].survey);
    files.push_back({input, folder.Path(std::string(cases[i].name) + ".shp"),
                     cases[i].with_sink ? &sinks[i] : nullptr});
    hosts.push_back({logs[i], warnings[i], pump});
  }
  RecordedProgress progress;
  EXPECT_EQ(
      ConvertEach(files, std::nullopt, hosts, ConversionOptions{.env = Env::Default()}, progress),
      std::size(cases));
  EXPECT_EQ(progress.told,
            (std::vector<std::string>{"converted 0", "failed 1", "converted 2", "converted 3"}));
  EXPECT_EQ(sinks[0].names, (std::vector<std::string>{"PA", "QA", "LA"}));
  EXPECT_TRUE(sinks[2].names.empty());
  EXPECT_EQ(sinks[3].names, (std::vector<std::string>{"PD"}));
  // The failed file's sink was handed its first point before the line
  // that failed it: the caller drops what it collected.
  EXPECT_EQ(sinks[1].names, (std::vector<std::string>{"PB"}));
}

}  // namespace
}  // namespace vastrel
