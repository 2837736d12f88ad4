// The Windows build's reader of layers (testing/shapefile_reader.h) against
// shapelib, which reads them on Linux: both give the same shapes, cells,
// columns and language driver for the layers of every kind the engine
// writes, and the reader refuses files that break the format, where
// shapelib would read on.
#include "testing/shapefile_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "engine/conversion_run.h"
#include "engine/shapefile_output.h"
#include "testing/test_support.h"

namespace vastrel {
namespace {

using testing::ShapefileReader;
using testing::TempFolder;

// 基準点
constexpr char kKijunten[] = "\x8A\xEE\x8F\x80\x93\x5F";

// Converts `survey` into folder/out.shp.
void Convert(const TempFolder& folder, const std::string& survey) {
  testing::WriteBytes(folder.Path("in.sim"), survey);
  testing::RecordingLog log;
  testing::RecordingWarnings warnings;
  NoEventPump pump;
  RunConversion(folder.Path("in.sim"), ShapefileOutput(folder.Path("out.shp")),
                {log, warnings, pump});
}

// Each survey is converted once, and its three layers are then read by both readers. The shapelib
// reading is the expected one, so the test finds where the two readers differ, not whether the
// engine wrote the right survey.
TEST(ShapefileReader, ReadsEveryLayerAsShapelibDoes) {
  // The vertices run through points 1, 2, 3, 4 and round again, since 1 + v % 4 goes back to 1 at
  // v = 4. That gives one shape of 20,000 B01 lines beside the very short ones.
  std::string big_lot = "D00,5,big,1\r\n";
  for (int v = 0; v < 20'000; ++v) big_lot += "B01," + std::to_string(1 + v % 4) + "\r\n";
  big_lot += "D99\r\n";
  const struct {
    const char* label;
    std::string survey;
  } cases[] = {
      {"points and lots of every kind",
       std::string("A01,1,") + kKijunten +
           ",-35363.238,-5992.920,3.5\r\nA01,2,,9999999.999,-999999.999,-9999.99\r\n"
           "A01,3, Q ,1,1,99999.99\r\nA01,4,R,0,1,0\r\n"
           "D00,1,ccw,1\r\nB01,1\r\nB01,4\r\nB01,3\r\nD99\r\n"
           "D00,2,cw,1\r\nB01,1\r\nB01,3\r\nB01,4\r\nB01,1\r\nD99\r\n"
           "D00,3,open,2\r\nB01,2\r\nB01,3\r\nD99\r\n"
           "D00,4,no vertex,1\r\nB01,42\r\nD99\r\nD00,6,none,7\r\nD99\r\n" +
           big_lot},
      {"points alone", "A01,1,P,1,2,3\r\n"},
      {"nothing", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A new folder for each survey, so no layer of an earlier case can be read in place of one
    // this case failed to write.
    TempFolder folder;
    Convert(folder, c.survey);
    for (const char* layer : {"out", "out_lin", "out_sym"}) {
      SCOPED_TRACE(layer);
      const testing::Layer by_shapelib = testing::ReadLayer(folder.Path(layer));
      const testing::Layer read = ShapefileReader(folder.Path(layer)).ReadAll();
      EXPECT_EQ(read.shape_type, by_shapelib.shape_type);
      EXPECT_EQ(read.shapes.size(), by_shapelib.shapes.size());
      // Compared inside EXPECT_TRUE, so a failure prints no shapes; the size check before it tells
      // a missing shape from a differing one.
      EXPECT_TRUE(read.shapes == by_shapelib.shapes);
      EXPECT_EQ(read.cells, by_shapelib.cells);
      EXPECT_EQ(read.column_names, by_shapelib.column_names);
      EXPECT_EQ(read.language_driver, by_shapelib.language_driver);
    }
  }
}

// One conversion serves all the cases: each damages a single file, expects a refusal and puts the
// file back. The two points give out_sym two records, which the swapped index entry needs.
TEST(ShapefileReader, RefusesFilesThatBreakTheFormat) {
  TempFolder folder;
  Convert(folder, "A01,1,P,1,2,3\r\nA01,2,Q,4,5,6\r\nD00,1,L,2\r\nB01,1\r\nB01,2\r\nD99\r\n");
  // The edit works on the whole file in memory and may change its length as well as its bytes.
  const auto change = [&](const char* file, const std::function<void(std::string&)>& edit) {
    std::string bytes = testing::ReadBytes(folder.Path(file));
    edit(bytes);
    testing::WriteBytes(folder.Path(file), bytes);
  };
  // The offsets follow the format: the shape and index headers take 100 bytes, so the index
  // entries of 8 bytes start at 100 and 108, and the first record's shape type follows its own
  // 8-byte header, at 108.
  const struct {
    const char* label;
    const char* file;
    std::function<void(std::string&)> edit;
  } cases[] = {
      {"shapes cut short", "out_sym.shp", [](std::string& b) { b.resize(b.size() - 8); }},
      {"an index entry naming the other record", "out_sym.shx",
       [](std::string& b) { b.replace(100, 8, b.substr(108, 8)); }},
      {"an index of another shape type", "out_lin.shx", [](std::string& b) { b[32] = 5; }},
      {"a record of another shape type", "out_lin.shp", [](std::string& b) { b[108] = 5; }},
      {"a row length that is not the columns'", "out_sym.dbf", [](std::string& b) { ++b[10]; }},
      {"a deleted row", "out_sym.dbf",
       [](std::string& b) {
         // The low byte comes first. The casts keep a byte of 0x80 or more from turning negative
         // where char is signed: 0xA1 must count as 161, not -95.
         const size_t header_size =
             static_cast<unsigned char>(b[8]) | static_cast<unsigned char>(b[9]) << 8;
         // A row's first byte is its deletion mark, and the first row starts right after the
         // header.
         b[header_size] = '*';
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string layer = std::string(c.file).substr(0, std::string(c.file).find('.'));
    const std::string before = testing::ReadBytes(folder.Path(c.file));
    // The untouched layer must read well first, so that the throw below can only come from the
    // edit. It also shows that the case before was undone.
    EXPECT_NO_THROW(ShapefileReader(folder.Path(layer)).ReadAll());
    change(c.file, c.edit);
    // Opening and reading stand in one expression, so the refusal may come from either.
    EXPECT_THROW(ShapefileReader(folder.Path(layer)).ReadAll(), std::runtime_error);
    testing::WriteBytes(folder.Path(c.file), before);
  }
}

}  // namespace
}  // namespace vastrel
