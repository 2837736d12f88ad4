// Inputs at the far ends of what a survey file can hold: each converts, or
// fails with its message, without exhausting the machine.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/conversion_run.h"
#include "engine/shapefile_output.h"
#include "testing/shapefile_reader.h"
#include "testing/test_support.h"

namespace vastrel {
namespace {

using testing::ReadLayer;
using testing::RecordingLog;
using testing::ShapefileReader;
using testing::TempFolder;
using testing::Trimmed;

// The log of a run that found no closed lot, no open lot and no point; the last line still reports
// a normal end.
const std::vector<std::string> kCountsOfNothing = {"画地面数:0", "画地線数:0", "座標データ数:0",
                                                   "終了"};

class ExtremesTest : public ::testing::Test {
 protected:
  // Writes the input through `write`, which appends to the stream it is
  // given, so that no big input is ever held in memory whole.
  std::string Input(const std::function<void(std::ofstream&)>& write) {
    const std::string path = folder_.Path("in.sim");
    std::ofstream out(testing::FileSystemPath(path), std::ios::binary | std::ios::trunc);
    write(out);
    out.close();
    EXPECT_TRUE(out.good()) << "cannot write " << path;
    return path;
  }
  void Run(const std::string& input) {
    NoEventPump pump;
    RunConversion(input, ShapefileOutput(folder_.Path("out.shp")), {log_, warnings_, pump});
  }
  // A layer too large to read back whole, read by shape and by row with
  // the reader that Windows reads every layer with (shapefile_reader_test
  // holds it to shapelib's reading).
  ShapefileReader Open(const char* layer) const { return ShapefileReader(folder_.Path(layer)); }

  TempFolder folder_;
  RecordingLog log_;
  testing::RecordingWarnings warnings_;
};

TEST_F(ExtremesTest, InputsWithoutARecordGiveEmptyLayers) {
  constexpr size_t kMegabyte = size_t{1} << 20;
  struct Case {
    const char* label;
    std::function<void(std::ofstream&)> write;
  };
  // Neither input holds a record: the A01 texts in the first follow Z00 on the same line, so they
  // must not be counted as points.
  const Case cases[] = {
      {"one Z00 line of 100 MB",
       [](std::ofstream& out) {
         out << "Z00,long";
         std::string block;
         for (int n = 1; block.size() < kMegabyte; ++n) {
           block += ",A01," + std::to_string(n) + ",P,1.5,2.5,3.5";
         }
         // No line break is ever written, so the 100 copies stay one line while memory holds a
         // single block.
         for (int i = 0; i < 100; ++i) out << block;
       }},
      {"a megabyte of 0x1A bytes",
       [](std::ofstream& out) { out << std::string(kMegabyte, '\x1A'); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Both cases share the fixture's log, so the lines of the case before have to go first.
    log_.lines.clear();
    Run(Input(c.write));
    EXPECT_EQ(log_.lines, kCountsOfNothing);
    for (const char* layer : {"out", "out_lin", "out_sym"}) {
      const testing::Layer read = ReadLayer(folder_.Path(layer));
      EXPECT_TRUE(read.shapes.empty()) << layer;
      EXPECT_TRUE(read.cells.empty()) << layer;
    }
  }
}

TEST_F(ExtremesTest, LotOfOneMillionVertices) {
  constexpr int kVertices = 1'000'000;
  // The corners of a square, named in turn clockwise: the last vertex is
  // point 4, so the ring gets vertex 0 once more.
  Run(Input([](std::ofstream& out) {
    out << "A01,1,SW,0,0,1\r\nA01,2,NW,10,0,2\r\nA01,3,NE,10,10,3\r\nA01,4,SE,0,10,4\r\n"
           "D00,1,big,1\r\n";
    for (int v = 0; v < kVertices; ++v) out << "B01," << 1 + v % 4 << "\r\n";
    out << "D99\r\n";
  }));
  EXPECT_EQ(log_.lines,
            (std::vector<std::string>{"画地面数:1", "画地線数:0", "座標データ数:4", "終了"}));

  ShapefileReader lots = Open("out");
  ASSERT_EQ(lots.ShapeCount(), 1);
  const testing::Shape lot = lots.ReadShape(0);
  EXPECT_EQ(lot.type, testing::kPolygonShape);
  EXPECT_EQ(lot.part_starts, std::vector<int>{0});
  ASSERT_EQ(lot.vertices.size(), kVertices + 1u);
  // Map x is the file's Y value.
  const double expected_x[] = {0, 0, 10, 10};
  const double expected_y[] = {0, 10, 10, 0};
  for (int v = 0; v <= kVertices; ++v) {
    ASSERT_EQ(lot.vertices[v].x, expected_x[v % 4]) << "vertex " << v;
    ASSERT_EQ(lot.vertices[v].y, expected_y[v % 4]) << "vertex " << v;
  }
  EXPECT_EQ(lot.x_max, 10);
  EXPECT_EQ(lot.y_max, 10);
  ASSERT_EQ(lots.RowCount(), 1);
  const std::vector<std::string> row = lots.ReadRow(0);
  EXPECT_EQ(Trimmed(row.at(0)), "1");
  EXPECT_EQ(Trimmed(row.at(1)), "big");
}

TEST_F(ExtremesTest, EveryPointNumberIsStoredAndFound) {
  constexpr int kLast = 999'999;
  Run(Input([](std::ofstream& out) {
    out << "D00,1,ends,2\r\nB01,1\r\nB01," << kLast << "\r\nD99\r\n";
    for (int n = 1; n <= kLast; ++n) out << "A01," << n << ",," << n << ',' << -n << ",1\r\n";
  }));
  EXPECT_EQ(log_.lines,
            (std::vector<std::string>{"画地面数:0", "画地線数:1", "座標データ数:999999", "終了"}));

  const testing::Layer lots = ReadLayer(folder_.Path("out_lin"));
  ASSERT_EQ(lots.shapes.size(), 1u);
  EXPECT_EQ(lots.shapes[0].vertices,
            (std::vector<testing::Vertex>{{-1, 1, 0, 0}, {-kLast, kLast, 0, 0}}));

  ShapefileReader points = Open("out_sym");
  ASSERT_EQ(points.ShapeCount(), kLast);
  ASSERT_EQ(points.RowCount(), kLast);
  for (const int n : {1, 500'000, kLast}) {
    const testing::Shape point = points.ReadShape(n - 1);
    ASSERT_EQ(point.vertices.size(), 1u);
    EXPECT_EQ(point.vertices[0].x, -n);
    EXPECT_EQ(point.vertices[0].y, n);
    EXPECT_EQ(Trimmed(points.ReadRow(n - 1).at(0)), std::to_string(n));
  }
}

TEST_F(ExtremesTest, NamesOfTenThousandBytesKeepTheirFirst61) {
  // 点 and then digits, so that the stored bytes show where the cut fell.
  std::string name = "\x93\x5F";
  for (int n = 0; name.size() < 10'000; ++n) name += std::to_string(n);
  name.resize(10'000);
  Run(Input([&](std::ofstream& out) {
    out << "A01,1," << name << ",1,2,3\r\nD00,1," << name << ",1\r\nB01,1\r\nD99\r\n"
        << "D00,2," << name << ",2\r\nD99\r\n";
  }));
  EXPECT_EQ(log_.lines,
            (std::vector<std::string>{"画地面数:1", "画地線数:1", "座標データ数:1", "終了"}));
  const std::string first_61 = name.substr(0, 61);
  EXPECT_EQ(ReadLayer(folder_.Path("out_sym")).cells.at(0).at(1), first_61);
  EXPECT_EQ(ReadLayer(folder_.Path("out")).cells.at(0).at(1), first_61);
  const testing::Layer lines = ReadLayer(folder_.Path("out_lin"));
  EXPECT_EQ(lines.cells.at(0).at(1), first_61);
  EXPECT_EQ(Trimmed(lines.cells.at(0).at(2)), "2");
  EXPECT_EQ(lines.shapes.at(0).type, testing::kNullShape);
}

}  // namespace
}  // namespace vastrel
