#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <typeinfo>

#include "engine/conversion_run.h"
#include "engine/failures.h"
#include "engine/shapefile_output.h"
#include "testing/test_support.h"

namespace vastrel {
namespace {

using testing::Layer;
using testing::ReadLayer;
using testing::RecordingLog;
using testing::TempFolder;
using testing::Trimmed;
using testing::Vertex;

// 基準点, 北一
constexpr char kKijunten[] = "\x8A\xEE\x8F\x80\x93\x5F";
constexpr char kKitaichi[] = "\x96\x6B\x88\xEA";

// Points (one number twice, one defined after the lot that names it) and
// lots of every kind. Line ends are CR LF with one lone CR.
const std::string kSurvey = std::string("G00,01,test,\r\n") +
                            "A00,\r\n"
                            "A01,1," +
                            kKijunten +
                            ",100.5,200.25,3.5,\r\n"
                            "A01,2, P2 ,100.0,300.0,4.0\r\n"
                            "A01,3,,200.0,300.0,5.0\r\n"
                            "A01,2,P2b,150.0,350.0,6.0\r\n"
                            "D00,7," +
                            kKitaichi +
                            ",1,\r\n"
                            "B01,1,\r\nB01,2,\r\nB01,3,\r\n"
                            "D99,\r\n"
                            "D00,8,open,2\r\n"
                            "B01,3\r\nB01,4\r\n"
                            "D99\r\n"
                            "D00,9,,1\r\n"
                            "B01,1\r\nB01,3\r\nB01,1\r\n"
                            "D99\r\n"
                            "D00,10,empty,2\r\n"
                            "D99\r\n"
                            "a01,5,lower,1,1,1\r\n"
                            "A01,4,late,10.0,20.0,30.0\r"
                            "A99\r\n";

const std::vector<std::string> kOutputFiles = testing::OutputFileNames("out");

class ConversionTest : public ::testing::Test {
 protected:
  std::string Input(std::string_view bytes) {
    const std::string path = folder_.Path("survey.sim");
    testing::WriteBytes(path, bytes);
    return path;
  }
  void Run(const std::string& input, EventPump& pump) {
    RunConversion(input, ShapefileOutput(folder_.Path("out.shp")), {log_, warnings_, pump});
  }
  void Run(const std::string& input) {
    NoEventPump pump;
    Run(input, pump);
  }
  std::vector<std::string> Files() const { return testing::ListFiles(folder_.Root()); }
  // The warnings but those of points defined again, which some tests do on
  // purpose.
  std::vector<std::string> WarningsOfOtherKinds() const {
    std::vector<std::string> lines = warnings_.lines;
    std::erase_if(lines, [](const std::string& line) {
      return line.find("2 度目の定義です") != std::string::npos;
    });
    return lines;
  }
  std::vector<std::string> OutputFiles() const {
    std::vector<std::string> files = Files();
    std::erase(files, "survey.sim");
    return files;
  }
  // Runs and expects a failure of type E with exactly `message`.
  template <typename E>
  void ExpectFailure(const std::string& input, const std::string& message) {
    try {
      Run(input);
      ADD_FAILURE() << "no failure, expected: " << message;
    } catch (const E& failure) {
      EXPECT_EQ(failure.what(), message);
    }
  }

  TempFolder folder_;
  RecordingLog log_;
  testing::RecordingWarnings warnings_;
};

TEST_F(ConversionTest, WritesPointsAndLotsOfAWholeSurvey) {
  Run(Input(kSurvey));

  EXPECT_EQ(OutputFiles(), kOutputFiles);
  EXPECT_EQ(log_.lines,
            (std::vector<std::string>{"画地面数:2", "画地線数:2", "座標データ数:5", "終了"}));

  const Layer points = ReadLayer(folder_.Path("out_sym"));
  EXPECT_EQ(points.shape_type, testing::kPointZShape);
  EXPECT_EQ(points.column_names,
            (std::vector<std::string>{"\x93\x5F\x94\xD4\x8D\x86", "\x93\x5F\x96\xBC\x8F\xCC", "X",
                                      "Y", "Z"}));
  EXPECT_EQ(points.language_driver, 0x13);
  ASSERT_EQ(points.shapes.size(), 5u);
  // Map x is the file's Y value; every point keeps the values of its own line.
  const std::vector<Vertex> expected_points = {{200.25, 100.5, 3.5, 0},
                                               {300, 100, 4, 0},
                                               {300, 200, 5, 0},
                                               {350, 150, 6, 0},
                                               {20, 10, 30, 0}};
  for (size_t i = 0; i < expected_points.size(); ++i) {
    ASSERT_EQ(points.shapes[i].vertices.size(), 1u);
    EXPECT_EQ(points.shapes[i].vertices[0], expected_points[i]) << "point " << i;
  }
  ASSERT_EQ(points.cells.size(), 5u);
  EXPECT_EQ(points.cells[0], (std::vector<std::string>{"     1", kKijunten + std::string(55, ' '),
                                                       "    100.500", "    200.250", "    3.50"}));
  EXPECT_EQ(points.cells[1][1], " P2 " + std::string(57, ' '));
  EXPECT_EQ(Trimmed(points.cells[2][1]), "");
  EXPECT_EQ(Trimmed(points.cells[3][0]), "2");
  EXPECT_EQ(Trimmed(points.cells[4][1]), "late");

  const Layer polygons = ReadLayer(folder_.Path("out"));
  EXPECT_EQ(polygons.shape_type, testing::kPolygonShape);
  EXPECT_EQ(
      polygons.column_names,
      (std::vector<std::string>{"\x89\xE6\x92\x6E\x94\xD4\x8D\x86", "\x89\xE6\x92\x6E\x96\xBC",
                                "\x89\xE6\x92\x6E\x83\x5E\x83\x43\x83\x76"}));
  EXPECT_EQ(polygons.language_driver, 0x13);
  ASSERT_EQ(polygons.shapes.size(), 2u);
  // The ring of lot 7 is closed and, listed counter-clockwise, turned
  // clockwise; point 2 has the coordinates of its last record.
  EXPECT_EQ(polygons.shapes[0].vertices,
            (std::vector<Vertex>{
                {200.25, 100.5, 0, 0}, {300, 200, 0, 0}, {350, 150, 0, 0}, {200.25, 100.5, 0, 0}}));
  // Lot 9 is closed already and gets no extra vertex.
  EXPECT_EQ(polygons.shapes[1].vertices.size(), 3u);
  EXPECT_EQ(polygons.cells[0],
            (std::vector<std::string>{"        7", kKitaichi + std::string(57, ' '), " 1"}));
  EXPECT_EQ(Trimmed(polygons.cells[1][0]), "9");

  const Layer lines = ReadLayer(folder_.Path("out_lin"));
  EXPECT_EQ(lines.shape_type, testing::kPolyLineShape);
  ASSERT_EQ(lines.shapes.size(), 2u);
  // Point 4 stands after the lot that names it.
  EXPECT_EQ(lines.shapes[0].vertices, (std::vector<Vertex>{{300, 200, 0, 0}, {20, 10, 0, 0}}));
  // A lot without vertices keeps its row, with a null shape.
  EXPECT_EQ(lines.shapes[1].type, testing::kNullShape);
  EXPECT_EQ(Trimmed(lines.cells[1][1]), "empty");
  EXPECT_EQ(Trimmed(lines.cells[1][2]), "2");

  // Point 2 is defined twice; lot 9 names points 1, 3 and 1 again: a ring of
  // two distinct vertices; the a01 line is no record.
  EXPECT_EQ(warnings_.lines,
            (std::vector<std::string>{
                "警告: 6 行目: 点番号 2 の点は 2 度目の定義です: 画地には後の定義を使います",
                "警告: 20 行目: 画地番号 9 の閉じた画地は異なる頂点が 3 つ未満です",
                "警告: 23 行目: レコードコード 'a01' に小文字があります: "
                "知らないレコードとして読み飛ばしました (この行を含めて 1 行)"}));
}

// Values at and beyond the edges of their columns: a value that fits is
// whole; one that does not is cut to the column's width, as shapelib cuts
// it, and warned of with the column and the value as the file gives it.
TEST_F(ConversionTest, ValuesFitTheirColumnsOrAreWarnedOf) {
  struct Case {
    std::string line;  // the first point is defined before the cases
    int column;        // of the point table, or of the line layer's table for "D00"
    std::string cell;
    std::string warning;  // "" when the value fits
  };
  const Case cases[] = {
      {"A01,2,P,0,0,-9999.99", 4, "-9999.99", ""},
      {"A01,2,P,0,0,999.99", 4, "  999.99", ""},
      {"A01,2,P,0,0,1000", 4, " 1000.00", ""},
      {"A01,2,P,0,0,3776.123", 4, " 3776.12", ""},
      {"A01,2,P,0,0,99999.99", 4, "99999.99", ""},
      {"A01,2,P,0,0, 100000 ", 4, "100000.0",
       "列「Z」(幅 8) に収まらない値 '100000' を切り詰めました"},
      {"A01,2,P,0,0,-10000", 4, "-10000.0",
       "列「Z」(幅 8) に収まらない値 '-10000' を切り詰めました"},
      {"A01,2,P,-999999.999,0,0", 2, "-999999.999", ""},
      {"A01,2,P,0,9999999.999,0", 3, "9999999.999", ""},
      {"A01,2,P,10000000,0,0", 2, "10000000.00",
       "列「X」(幅 11) に収まらない値 '10000000' を切り詰めました"},
      {"A01,999999,P,0,0,0", 0, "999999", ""},
      {"D00,999999999,L,2", 0, "999999999", ""},
      {"D00,  1234567,L,2", 0, "  1234567", ""},
      {"D00,-99999999,L,2", 0, "-99999999", ""},
      {"D00,1000000000,L,2", 0, "100000000",
       "列「画地番号」(幅 9) に収まらない値 '1000000000' を切り詰めました"},
      {"D00,1,L,99", 2, "99", ""},
      {"D00,1,L,-9", 2, "-9", ""},
      {"D00,1,L,+100", 2, "10", "列「画地タイプ」(幅 2) に収まらない値 '+100' を切り詰めました"},
  };
  std::string survey = "A01,1,P,0,0,0\r\n";
  std::vector<std::string> expected_warnings;
  int line = 1;
  for (const Case& c : cases) {
    survey += c.line + "\r\n";
    ++line;
    if (!c.warning.empty()) {
      expected_warnings.push_back("警告: " + std::to_string(line) + " 行目: " + c.warning);
    }
    if (c.line.starts_with("D00")) {
      survey += "B01,1\r\nD99\r\n";
      line += 2;
    }
  }
  Run(Input(survey));

  const Layer points = ReadLayer(folder_.Path("out_sym"));
  const Layer lots = ReadLayer(folder_.Path("out_lin"));
  size_t point_row = 1, lot_row = 0;
  for (const Case& c : cases) {
    const bool lot = c.line.starts_with("D00");
    const std::vector<std::string>& row =
        lot ? lots.cells.at(lot_row++) : points.cells.at(point_row++);
    EXPECT_EQ(row.at(c.column), c.cell) << c.line;
  }
  EXPECT_EQ(WarningsOfOtherKinds(), expected_warnings);
  EXPECT_EQ(warnings_.reports, 1);
}

// A text longer than its column is cut after the last whole Shift_JIS
// character that fits, never inside one, trail bytes 5C included.
TEST_F(ConversionTest, NamesAreCutAtCharacterBoundaries) {
  const std::string hyo = "\x95\x5C";  // 表
  const std::string cho = "\x92\xB7";  // 長
  struct Case {
    std::string name;
    std::string kept;  // before the padding
  };
  auto times = [](const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
  };
  const Case cases[] = {
      {std::string(59, 'a') + hyo, std::string(59, 'a') + hyo},        // fits exactly
      {std::string(60, 'a') + hyo, std::string(60, 'a')},              // the edge inside 表
      {std::string(59, 'a') + hyo + "b", std::string(59, 'a') + hyo},  // the edge after 表
      {std::string(61, 'a') + hyo, std::string(61, 'a')},              // the edge before 表
      {times(hyo, 40), times(hyo, 30)},                                // 5C trail bytes
      {times(cho, 100), times(cho, 30)},                               // 長 × 100
      {std::string(62, '\xB1'), std::string(61, '\xB1')},              // half-width ｱ
  };
  std::string survey;
  for (const Case& c : cases) survey += "A01,1," + c.name + ",0,0,0\r\n";
  survey += "D00,1," + times(hyo, 31) + ",2\r\nD99\r\n";
  Run(Input(survey));

  const Layer points = ReadLayer(folder_.Path("out_sym"));
  ASSERT_EQ(points.cells.size(), std::size(cases));
  size_t cut = 0;
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(points.cells[i][1], cases[i].kept + std::string(61 - cases[i].kept.size(), ' '))
        << "case " << i;
    if (cases[i].kept.size() < cases[i].name.size()) ++cut;
  }
  const Layer lots = ReadLayer(folder_.Path("out_lin"));
  EXPECT_EQ(lots.cells.at(0).at(1), times(hyo, 30) + " ");
  const std::vector<std::string> warnings = WarningsOfOtherKinds();
  ASSERT_EQ(warnings.size(), cut + 1);
  EXPECT_EQ(warnings[0], "警告: 2 行目: 列「点名称」(幅 61) に収まらない値 '" +
                             std::string(60, 'a') + "表' を切り詰めました");
  EXPECT_EQ(warnings.back(), "警告: 8 行目: 列「画地名」(幅 61) に収まらない値 '" +
                                 times("表", 31) + "' を切り詰めました");
}

// Every failure that a line causes names the line, in either pass, counted
// as the reader cuts lines (CR LF, CR or LF), and the record and field, and
// keeps its kind; nothing is written. Point numbers outside the table fail
// like fields that do not convert.
TEST_F(ConversionTest, FailuresNameTheirLine) {
  struct Case {
    std::string survey;
    const std::type_info& kind;
    std::string message;
  };
  const Case cases[] = {
      // The first pass, which reads "A01" lines.
      {"A00\r\nA01,1,P,1,2,3\r\nA01,x,P,1,2,3\r\n", typeid(EConvertError),
       "3 行目 A01 の点番号: 'x' は整数ではありません"},
      {"A00\rA01,1,P\nQ,1,2,3\r\nA01,3,P,1,2,y\r\n", typeid(EConvertError),
       "4 行目 A01 の Z: 'y' は浮動小数点数ではありません"},
      {"A01,1,P,1,z,3\n", typeid(EConvertError),
       "1 行目 A01 の Y: 'z' は浮動小数点数ではありません"},
      {"\r\n\r\nA01,1,P,1E400,2,3\r\n", typeid(EOverflow),
       "3 行目 A01 の X: 浮動小数点数のオーバーフロー"},
      {"A01,1,P,1,2,3\r\nA01,0,P,1,2,3\r\n", typeid(EConvertError),
       "2 行目 A01 の点番号: 点番号 0 は範囲外です (1 から 999999 まで)"},
      {"A01,1000000,P,1,2,3\r\n", typeid(EConvertError),
       "1 行目 A01 の点番号: 点番号 1000000 は範囲外です (1 から 999999 まで)"},
      // The second pass, which alone reads the lots.
      {"A01,1,P,1,2,3\r\nD00,1,L,1\r\nB01,1\r\nD99\r\nD00,z,L,1\r\n", typeid(EConvertError),
       "5 行目 D00 の画地番号: 'z' は整数ではありません"},
      {"A01,1,P,1,2,3\nD00,10,L,\n", typeid(EConvertError),
       "2 行目 D00 の画地タイプ: '' は整数ではありません"},
      {"A01,1,P,1,2,3\r\nD00,1,L,1\rB01,1\rB01,1 \r", typeid(EConvertError),
       "4 行目 B01 の点番号: '1 ' は整数ではありません"},
      {"A01,1,P,1,2,3\r\nD00,1,L,1\r\nB01,1000000\r\n", typeid(EConvertError),
       "3 行目 B01 の点番号: 点番号 1000000 は範囲外です (1 から 999999 まで)"},
      {"A01,999999,P,1,2,3\r\nD00,1,L,1\r\nB01,-5\r\n", typeid(EConvertError),
       "3 行目 B01 の点番号: 点番号 -5 は範囲外です (1 から 999999 まで)"},
      // A file of no SIMA record fails before anything is written.
      {"<?xml version=\"1.0\"?>\n<SIMA/>\n", typeid(Failure),
       "IN は SIMA ファイルではありません: XML です (JPGIS 形式の SIMA は読めません)"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    RecordingLog log;
    NoEventPump pump;
    testing::WriteBytes(folder.Path("in.sim"), c.survey);
    try {
      RunConversion(folder.Path("in.sim"), ShapefileOutput(folder.Path("out.shp")),
                    {log, warnings_, pump});
      ADD_FAILURE() << "no failure for " << c.survey;
    } catch (const Failure& failure) {
      std::string message = c.message;
      if (message.starts_with("IN ")) message.replace(0, 2, folder.Path("in.sim"));
      EXPECT_EQ(failure.what(), message);
      EXPECT_TRUE(typeid(failure) == c.kind) << c.message;
    }
    EXPECT_EQ(testing::ListFiles(folder.Root()), std::vector<std::string>{"in.sim"}) << c.message;
    EXPECT_TRUE(log.lines.empty());
  }
  EXPECT_EQ(warnings_.reports, 0);
}

// A vertex naming a point that no "A01" defines is left out of its lot, and
// a closed lot of fewer than three distinct vertices is written; both are
// warned of, with their lines.
TEST_F(ConversionTest, WarnsOfUndefinedPointsAndDegenerateLots) {
  Run(
      Input("A01,1,P,1,1,0\r\n"
            "A01,2,Q,1,6,0\r\n"
            "A01,3,R,6,6,0\r\n"
            "D00,7,ok,1\r\nB01,1\r\nB01,2\r\nB01,3\r\nD99\r\n"
            "D00,8,spike,1\r\nB01,1\r\nB01,42\r\nB01,2\r\nD99\r\n"
            "D00,9,two,1\r\nB01,1\r\nB01,2\r\nB01,1\r\nB01,2\r\nD99\r\n"
            "D00,10,open,2\r\nB01,1\r\nD99\r\n"
            "D00,11,none,1\r\nD99\r\n"));
  EXPECT_EQ(
      warnings_.lines,
      (std::vector<std::string>{
          "警告: 11 行目: 点番号 42 の点は A01 で定義されていません: 画地の頂点から外しました",
          "警告: 13 行目: 画地番号 8 の閉じた画地は異なる頂点が 3 つ未満です",
          "警告: 19 行目: 画地番号 9 の閉じた画地は異なる頂点が 3 つ未満です",
          "警告: 24 行目: 画地番号 11 の閉じた画地は異なる頂点が 3 つ未満です"}));
  EXPECT_EQ(warnings_.reports, 1);
  EXPECT_EQ(log_.lines,
            (std::vector<std::string>{"画地面数:4", "画地線数:1", "座標データ数:3", "終了"}));
  // No spike to the origin: lot 8 is the ring of points 1 and 2.
  EXPECT_EQ(ReadLayer(folder_.Path("out")).shapes.at(1).vertices,
            (std::vector<Vertex>{{1, 1, 0, 0}, {6, 1, 0, 0}, {1, 1, 0, 0}}));
}

TEST_F(ConversionTest, FailedRunReportsNoWarnings) {
  ExpectFailure<EConvertError>(
      Input("A01,1,P,0,0,100000\r\nD00,1,L,1\r\nB01,9\r\nD99\r\nD00,x\r\n"),
      "5 行目 D00 の画地番号: 'x' は整数ではありません");
  EXPECT_EQ(warnings_.reports, 0);
  EXPECT_TRUE(warnings_.lines.empty());
}

// A closed lot is written clockwise, from the vertex it lists first; an open
// lot keeps the file's order.
TEST_F(ConversionTest, RingsAreWrittenClockwise) {
  // Map x is the file's Y value: the points of a unit square, SW NW NE SE.
  const std::string points =
      "A01,1,SW,0,0,1\r\nA01,2,NW,1,0,2\r\nA01,3,NE,1,1,3\r\nA01,4,SE,0,1,4\r\n"
      "A01,5,W2,2,0,5\r\n";
  const Vertex sw{0, 0, 0, 0}, nw{0, 1, 0, 0}, ne{1, 1, 0, 0}, se{1, 0, 0, 0}, w2{0, 2, 0, 0};
  struct Case {
    const char* label;
    std::string lot;  // the vertices' point numbers, then the type
    std::vector<Vertex> written;
  };
  const Case cases[] = {
      {"clockwise", "1,2,3,4;1", {sw, nw, ne, se, sw}},
      {"clockwise, closed already", "1,2,3,4,1;1", {sw, nw, ne, se, sw}},
      {"counter-clockwise", "1,4,3,2;1", {sw, nw, ne, se, sw}},
      {"counter-clockwise, closed already", "3,2,1,4,3;1", {ne, se, sw, nw, ne}},
      {"counter-clockwise from another vertex", "2,1,4,3;1", {nw, ne, se, sw, nw}},
      {"no area: on one line", "1,2,5;1", {sw, nw, w2, sw}},
      {"no area: back and forth", "1,5,1;1", {sw, w2, sw}},
      {"open, counter-clockwise", "1,4,3,2;2", {sw, se, ne, nw}},
  };
  std::string survey = points;
  for (const Case& c : cases) {
    const std::string lot = c.lot;
    const size_t semicolon = lot.find(';');
    survey += "D00,1,L," + lot.substr(semicolon + 1) + "\r\n";
    std::string_view numbers = std::string_view(lot).substr(0, semicolon);
    while (!numbers.empty()) {
      const size_t comma = numbers.find(',');
      survey += "B01," + std::string(numbers.substr(0, comma)) + "\r\n";
      numbers.remove_prefix(comma == std::string_view::npos ? numbers.size() : comma + 1);
    }
    survey += "D99\r\n";
  }
  Run(Input(survey));

  const Layer polygons = ReadLayer(folder_.Path("out"));
  const Layer lines = ReadLayer(folder_.Path("out_lin"));
  size_t polygon = 0, line = 0;
  for (const Case& c : cases) {
    const bool closed = std::string_view(c.lot).ends_with(";1");
    const testing::Shape& shape = closed ? polygons.shapes.at(polygon++) : lines.shapes.at(line++);
    EXPECT_EQ(shape.vertices, c.written) << c.label;
  }
}

// A lot that "D99" writes twice, with a vertex added between, is turned
// each time from the order the file gives.
TEST_F(ConversionTest, TurningALotLeavesItsListing) {
  Run(
      Input("A01,1,SW,0,0,1\r\nA01,2,NW,1,0,2\r\nA01,3,NE,1,1,3\r\nA01,4,SE,0,1,4\r\n"
            "D00,1,L,1\r\nB01,1\r\nB01,3\r\nB01,2\r\nD99\r\nB01,4\r\nD99\r\n"));
  const Layer polygons = ReadLayer(folder_.Path("out"));
  ASSERT_EQ(polygons.shapes.size(), 2u);
  const Vertex sw{0, 0, 0, 0}, nw{0, 1, 0, 0}, ne{1, 1, 0, 0}, se{1, 0, 0, 0};
  EXPECT_EQ(polygons.shapes[0].vertices, (std::vector<Vertex>{sw, nw, ne, sw}));
  // Listed 1, 3, 2, 1 (closed by the first write), then 4, and closed once
  // more: still counter-clockwise, turned from that listing.
  EXPECT_EQ(polygons.shapes[1].vertices, (std::vector<Vertex>{sw, se, sw, nw, ne, sw}));
}

TEST_F(ConversionTest, TablesCarryTheDateOfTheRun) {
  auto today = [] {
    const std::time_t now = std::time(nullptr);
    const std::tm local = *std::localtime(&now);
    return std::string{static_cast<char>(local.tm_year), static_cast<char>(local.tm_mon + 1),
                       static_cast<char>(local.tm_mday)};
  };
  const std::string before = today();
  Run(Input("A01,1,P,1,2,3\r\n"));
  const std::string after = today();
  for (const char* table : {"out.dbf", "out_lin.dbf", "out_sym.dbf"}) {
    const std::string date = testing::ReadBytes(folder_.Path(table)).substr(1, 3);
    EXPECT_TRUE(date == before || date == after) << table;
  }
}

TEST_F(ConversionTest, KeepsTheDotsOfTheOutputName) {
  NoEventPump pump;
  RunConversion(Input("A01,1,P,1,2,3\r\nD00,1,L,1\r\nB01,1\r\nD99\r\n"),
                ShapefileOutput(folder_.Path("lots.new.shp")), {log_, warnings_, pump});
  EXPECT_EQ(OutputFiles(), testing::OutputFileNames("lots.new"));
}

// Empty inputs give empty layers quietly; records that are neither points
// nor lots give them with a warning.
TEST_F(ConversionTest, EmptyAndRecordlessInputsGiveEmptyLayers) {
  const struct {
    const char* input;
    std::vector<std::string> warnings;
  } cases[] = {
      {"", {}},
      {"\x1A"
       "A01,1,P,1,2,3\r\n",
       {}},
      {"\xEF\xBB\xBF", {}},
      {"Z00,x\nG00,01\n", {"警告: 入力に点 (A01) も画地 (D00, B01, D99) もありません"}},
  };
  for (const auto& c : cases) {
    log_.lines.clear();
    warnings_.lines.clear();
    Run(Input(c.input));
    EXPECT_EQ(OutputFiles(), kOutputFiles);
    EXPECT_EQ(log_.lines,
              (std::vector<std::string>{"画地面数:0", "画地線数:0", "座標データ数:0", "終了"}));
    EXPECT_TRUE(ReadLayer(folder_.Path("out_sym")).cells.empty());
    EXPECT_EQ(warnings_.lines, c.warnings) << c.input;
  }
}

// A lot whose vertices all name undefined points keeps its row, with a null
// shape.
TEST_F(ConversionTest, LotOfUndefinedPointsIsNull) {
  Run(Input("D00,1,L,2\r\nB01,42\r\nD99\r\nD00,2,M,1\r\nB01,43\r\nD99\r\n"));
  for (const char* layer : {"out", "out_lin"}) {
    const Layer lots = ReadLayer(folder_.Path(layer));
    ASSERT_EQ(lots.shapes.size(), 1u) << layer;
    EXPECT_EQ(lots.shapes[0].type, testing::kNullShape) << layer;
  }
}

TEST_F(ConversionTest, LotsHaveNoVertexLimit) {
  std::string survey = "A01,1,P,0,0,0\r\nA01,2,Q,1,1,0\r\nD00,1,big,1\r\n";
  for (int i = 0; i < 20'000; ++i) survey += i % 2 == 0 ? "B01,1\r\n" : "B01,2\r\n";
  survey += "D99\r\n";
  Run(Input(survey));
  const Layer polygons = ReadLayer(folder_.Path("out"));
  ASSERT_EQ(polygons.shapes.size(), 1u);
  EXPECT_EQ(polygons.shapes[0].vertices.size(), 20'001u);  // ring closed
}

TEST_F(ConversionTest, BadNumberInFirstPassWritesNothing) {
  // Files of an earlier run stay as they were.
  testing::WriteBytes(folder_.Path("out.shp"), "earlier");
  ExpectFailure<EConvertError>(
      Input("A01,1,P,1,2,3\r\nA01,2,P,1,2,3\r\nA01,3,P,1,2,3\r\nA01,4,P,1,2,3\r\n"
            "A01, 12 ,P,1,2,3\r\n"),
      "5 行目 A01 の点番号: ' 12 ' は整数ではありません");
  EXPECT_EQ(OutputFiles(), (std::vector<std::string>{"out.shp"}));
  EXPECT_EQ(testing::ReadBytes(folder_.Path("out.shp")), "earlier");
  EXPECT_TRUE(log_.lines.empty());
}

// Fields a line lacks read as empty texts, down to the last one.
TEST_F(ConversionTest, MissingFieldsReadAsEmpty) {
  Run(Input("A01,9\r\nD00,1,L,2\r\nB01,9\r\nD99\r\n"));
  const Layer points = ReadLayer(folder_.Path("out_sym"));
  ASSERT_EQ(points.cells.size(), 1u);
  EXPECT_EQ(Trimmed(points.cells[0][1]), "");
  EXPECT_EQ(Trimmed(points.cells[0][2]), "0.000");
  ExpectFailure<EConvertError>(Input("A01,1,P,1,2,3\r\nD00,2,L\r\n"),
                               "2 行目 D00 の画地タイプ: '' は整数ではありません");
  ExpectFailure<EConvertError>(Input("A01\r\n"), "1 行目 A01 の点番号: '' は整数ではありません");
}

TEST_F(ConversionTest, BadNumberInSecondPassWritesNothing) {
  ExpectFailure<EConvertError>(
      Input("A01,1,P,1,2,3\r\nD00,1,L,1\r\nB01,1\r\nD99\r\nD00,2,M,1 \r\nA01,2,Q,4,5,6\r\n"),
      "5 行目 D00 の画地タイプ: '1 ' は整数ではありません");
  EXPECT_TRUE(OutputFiles().empty());
  EXPECT_TRUE(log_.lines.empty());
}

TEST_F(ConversionTest, MissingInputIsAFailureThatWritesNothing) {
  const std::string missing = folder_.Path("missing.sim");
  ExpectFailure<EInOutError>(missing, missing + " を開けません: ファイルが見つかりません");
  // A name is told as it is, also where it holds the message table's "{}".
  const std::string braces = folder_.Path("{} {}.sim");
  ExpectFailure<EInOutError>(braces, braces + " を開けません: ファイルが見つかりません");
  ExpectFailure<EInOutError>(folder_.Root().string(),
                             "入力 " + folder_.Root().string() + " はフォルダです");
  EXPECT_TRUE(OutputFiles().empty());
  EXPECT_TRUE(log_.lines.empty());
}

// A missing output folder is told as such, before the input is read.
TEST_F(ConversionTest, MissingOutputFolderIsNamed) {
  const std::string input = Input("A01,1,P,1,2,3\r\n");
  for (const std::string& folder : {folder_.Path("out"), folder_.Path("survey.sim")}) {
    NoEventPump pump;
    EXPECT_EQ(
        testing::FailureMessage<EInOutError>([&] {
          RunConversion(input, ShapefileOutput(folder + "/site.shp"), {log_, warnings_, pump});
        }),
        folder.ends_with("out") ? "出力先のフォルダ " + folder + " がありません"
                                : "出力先 " + folder + " はフォルダではありません");
  }
  EXPECT_TRUE(OutputFiles().empty());
}

TEST_F(ConversionTest, SecondRunThroughThePumpIsRefused) {
  const std::string input = Input("A01,1,P,1,2,3\r\nA01,2,Q,4,5,6\r\n");
  bool refused = false;
  testing::CallbackPump pump(1, [&] {
    EXPECT_TRUE(ConversionRunning());
    RecordingLog other_log;
    NoEventPump inner;
    try {
      RunConversion(input, ShapefileOutput(folder_.Path("other.shp")),
                    {other_log, warnings_, inner});
    } catch (const Failure&) {
      refused = true;
    }
  });
  Run(input, pump);
  EXPECT_TRUE(refused);
  EXPECT_FALSE(ConversionRunning());
  EXPECT_EQ(OutputFiles(), kOutputFiles);
  EXPECT_EQ(log_.lines[2], "座標データ数:2");
}

// The second pass reads from the first lot on: the points before it are
// written already.
TEST_F(ConversionTest, PumpsAfterEveryLineReadAndAfterTheFirstPass) {
  testing::CallbackPump pump(0, [] {});
  Run(Input("A01,1,P,1,2,3\r\nZ00\r\nD00,1,L,2\r\nB01,1\r\nD99\r\nA01,2,Q,4,5,6"), pump);
  EXPECT_EQ(pump.Calls(), 6 + 1 + 4);
}

#ifndef _WIN32
// GDAL's programs, which read the layers as GIS software does, are Linux's.

// What GDAL's ogrinfo reports of a layer; fails the test when it fails.
std::string OgrInfo(const std::string& arguments) {
  const testing::CommandResult result = testing::RunCommand("ogrinfo -ro " + arguments);
  const std::string report = result.out + result.err;
  EXPECT_EQ(result.exit_code, 0) << report;
  return report;
}

TEST_F(ConversionTest, GdalReadsTheColumnsAndTheRings) {
  Run(Input(kSurvey));
  const std::string points = OgrInfo("-so " + folder_.Path("out_sym.shp") + " out_sym");
  for (const char* expected :
       {"点番号: Integer (6.0)", "点名称: String (61.0)", "X: Real (11.3)", "Y: Real (11.3)",
        "Z: Real (8.2)", "Feature Count: 5", "3D Measured Point"}) {
    EXPECT_NE(points.find(expected), std::string::npos) << expected << " in " << points;
  }
  const std::string lots = OgrInfo(folder_.Path("out.shp") + " out");
  for (const char* expected : {"画地番号: Integer (9.0)", "画地名: String (61.0)",
                               "画地タイプ: Integer (2.0)", "Feature Count: 2",
                               // Lot 7, turned clockwise: an outer ring, not a hole.
                               "POLYGON ((200.25 100.5,300 200,350 150,200.25 100.5))"}) {
    EXPECT_NE(lots.find(expected), std::string::npos) << expected << " in " << lots;
  }
}
#endif

// Keeps where each feature's lines start, as a second sink beside the
// layers sees them.
class LineStarts final : public LayerSink {
 public:
  void AddPoint(const PointFeature& point) override { points.push_back(point.line_start); }
  void AddLot(const LotFeature& lot) override {
    lots.emplace_back(lot.first_line_start, lot.end_line_start);
  }
  void EndPoints() override { ++ends_of_points; }

  std::vector<int64_t> points;
  std::vector<std::pair<int64_t, int64_t>> lots;
  int ends_of_points = 0;
};

// A sink attached to the output sees every feature the layers get, in their
// order, with where its lines start: also for a lot before any "D00", past
// a byte-order mark, and for the points that the second pass writes.
TEST_F(ConversionTest, AnAttachedSinkSeesEveryFeatureWithWhereItsLinesStart) {
  struct Case {
    const char* label;
    std::string mark;                       // before line 1
    std::vector<std::string> lines;         // each with its line end
    std::vector<int> points;                // the lines of the points, in order
    std::vector<std::pair<int, int>> lots;  // the first and the last line of each
  };
  const Case cases[] = {
      {"a marked file of every line end, a lot before any D00 and one ended twice",
       "\xEF\xBB\xBF",
       {"B01,1\r\n", "A01,1,P,1,2,3\r", "D99\n", "D00,7,L,2\r\n", "B01,1\r\n", "D99\r\n",
        "B01,1\r\n", "D99"},
       {1},
       {{0, 2}, {3, 5}, {3, 7}}},
      {"a UTF-8 name that leaves the points from its own on to the second pass",
       "",
       {"A01,1,P,1,2,3\n", "A01,2,\xE5\x90\x8D,1,2,3\n", "A01,3,Q,1,2,3\n", "D00,1,L,1\n",
        "B01,1\n", "B01,2\n", "B01,3\n", "D99\n"},
       {0, 1, 2},
       {{3, 7}}},
  };
  for (const Case& c : cases) {
    std::string bytes = c.mark;
    std::vector<int64_t> starts;
    for (const std::string& line : c.lines) {
      starts.push_back(static_cast<int64_t>(bytes.size()));
      bytes += line;
    }
    std::vector<int64_t> points;
    for (const int line : c.points) points.push_back(starts[line]);
    std::vector<std::pair<int64_t, int64_t>> lots;
    for (const auto& [first, last] : c.lots) lots.emplace_back(starts[first], starts[last]);
    LineStarts seen;
    ConversionOutput output = ShapefileOutput(folder_.Path("out.shp"));
    output.more_sinks.push_back(&seen);
    NoEventPump pump;
    RunConversion(Input(bytes), output, {log_, warnings_, pump});
    EXPECT_EQ(seen.points, points) << c.label;
    EXPECT_EQ(seen.lots, lots) << c.label;
    EXPECT_EQ(seen.ends_of_points, 1) << c.label;
    const Layer polygons = ReadLayer(folder_.Path("out"));
    const Layer polylines = ReadLayer(folder_.Path("out_lin"));
    EXPECT_EQ(polygons.shapes.size() + polylines.shapes.size(), lots.size()) << c.label;
    EXPECT_EQ(ReadLayer(folder_.Path("out_sym")).shapes.size(), points.size()) << c.label;
  }
}

}  // namespace
}  // namespace vastrel
