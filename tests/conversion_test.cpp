#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/conversion_run.h"
#include "engine/failures.h"
#include "tests/test_support.h"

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
    RunConversion(input, folder_.Path("out.shp"), log_, pump);
  }
  void Run(const std::string& input) {
    NoEventPump pump;
    Run(input, pump);
  }
  std::vector<std::string> Files() const { return testing::ListFiles(folder_.Root()); }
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
};

TEST_F(ConversionTest, WritesPointsAndLotsOfAWholeSurvey) {
  Run(Input(kSurvey));

  EXPECT_EQ(OutputFiles(), kOutputFiles);
  EXPECT_EQ(log_.lines,
            (std::vector<std::string>{"画地面数:2", "画地線数:2", "座標データ数:5", "終了"}));

  const Layer points = ReadLayer(folder_.Path("out_sym"));
  EXPECT_EQ(points.shape_type, SHPT_POINTZ);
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
                                                       "    100.500", "    200.250", "  3.50"}));
  EXPECT_EQ(points.cells[1][1], " P2 " + std::string(57, ' '));
  EXPECT_EQ(Trimmed(points.cells[2][1]), "");
  EXPECT_EQ(Trimmed(points.cells[3][0]), "2");
  EXPECT_EQ(Trimmed(points.cells[4][1]), "late");

  const Layer polygons = ReadLayer(folder_.Path("out"));
  EXPECT_EQ(polygons.shape_type, SHPT_POLYGON);
  EXPECT_EQ(
      polygons.column_names,
      (std::vector<std::string>{"\x89\xE6\x92\x6E\x94\xD4\x8D\x86", "\x89\xE6\x92\x6E\x96\xBC",
                                "\x89\xE6\x92\x6E\x83\x5E\x83\x43\x83\x76"}));
  EXPECT_EQ(polygons.language_driver, 0x13);
  ASSERT_EQ(polygons.shapes.size(), 2u);
  // The ring of lot 7 is closed; point 2 has the coordinates of its last record.
  EXPECT_EQ(polygons.shapes[0].vertices,
            (std::vector<Vertex>{
                {200.25, 100.5, 0, 0}, {350, 150, 0, 0}, {300, 200, 0, 0}, {200.25, 100.5, 0, 0}}));
  // Lot 9 is closed already and gets no extra vertex.
  EXPECT_EQ(polygons.shapes[1].vertices.size(), 3u);
  EXPECT_EQ(polygons.cells[0],
            (std::vector<std::string>{"     7", kKitaichi + std::string(57, ' '), " 1"}));
  EXPECT_EQ(Trimmed(polygons.cells[1][0]), "9");

  const Layer lines = ReadLayer(folder_.Path("out_lin"));
  EXPECT_EQ(lines.shape_type, SHPT_ARC);
  ASSERT_EQ(lines.shapes.size(), 2u);
  // Point 4 stands after the lot that names it.
  EXPECT_EQ(lines.shapes[0].vertices, (std::vector<Vertex>{{300, 200, 0, 0}, {20, 10, 0, 0}}));
  // A lot without vertices keeps its row, with a null shape.
  EXPECT_EQ(lines.shapes[1].type, SHPT_NULL);
  EXPECT_EQ(Trimmed(lines.cells[1][1]), "empty");
  EXPECT_EQ(Trimmed(lines.cells[1][2]), "2");
}

TEST_F(ConversionTest, KeepsTheDotsOfTheOutputName) {
  NoEventPump pump;
  RunConversion(Input("A01,1,P,1,2,3\r\nD00,1,L,1\r\nB01,1\r\nD99\r\n"),
                folder_.Path("lots.new.shp"), log_, pump);
  EXPECT_EQ(OutputFiles(), testing::OutputFileNames("lots.new"));
}

TEST_F(ConversionTest, EmptyAndRecordlessInputsGiveEmptyLayers) {
  for (const char* input : {"", "Z00,x\nA01,1,P,1,2,3\n",
                            "\x1A"
                            "A01,1,P,1,2,3\r\n"}) {
    log_.lines.clear();
    Run(Input(input));
    EXPECT_EQ(OutputFiles(), kOutputFiles);
    EXPECT_EQ(log_.lines,
              (std::vector<std::string>{"画地面数:0", "画地線数:0", "座標データ数:0", "終了"}));
    EXPECT_TRUE(ReadLayer(folder_.Path("out_sym")).cells.empty());
  }
}

TEST_F(ConversionTest, UnstoredPointReadsAsOrigin) {
  Run(Input("D00,1,L,2\r\nB01,42\r\nD99\r\n"));
  const Layer lines = ReadLayer(folder_.Path("out_lin"));
  ASSERT_EQ(lines.shapes.size(), 1u);
  EXPECT_EQ(lines.shapes[0].vertices, (std::vector<Vertex>{{0, 0, 0, 0}}));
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
      "' 12 ' は整数ではありません");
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
  ExpectFailure<EConvertError>(Input("A01,1,P,1,2,3\r\nD00,2,L\r\n"), "'' は整数ではありません");
  ExpectFailure<EConvertError>(Input("A01\r\n"), "'' は整数ではありません");
}

TEST_F(ConversionTest, BadNumberInSecondPassWritesNothing) {
  ExpectFailure<EConvertError>(
      Input("A01,1,P,1,2,3\r\nD00,1,L,1\r\nB01,1\r\nD99\r\nD00,2,M,1 \r\nA01,2,Q,4,5,6\r\n"),
      "'1 ' は整数ではありません");
  EXPECT_TRUE(OutputFiles().empty());
  EXPECT_TRUE(log_.lines.empty());
}

TEST_F(ConversionTest, PointNumbersOutsideTheTableFailTheRun) {
  struct Case {
    const char* survey;
    const char* message;
  };
  const Case cases[] = {
      {"A01,0,P,1,2,3\r\n", "点番号 0 は範囲外です (1 から 999999 まで)"},
      {"A01,1000000,P,1,2,3\r\n", "点番号 1000000 は範囲外です (1 から 999999 まで)"},
      {"A01,999999,P,1,2,3\r\nD00,1,L,1\r\nB01,-5\r\n",
       "点番号 -5 は範囲外です (1 から 999999 まで)"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    RecordingLog log;
    NoEventPump pump;
    testing::WriteBytes(folder.Path("in.sim"), c.survey);
    try {
      RunConversion(folder.Path("in.sim"), folder.Path("out"), log, pump);
      ADD_FAILURE() << "no failure for " << c.survey;
    } catch (const EConvertError& failure) {
      EXPECT_EQ(failure.what(), std::string(c.message));
    }
    EXPECT_EQ(testing::ListFiles(folder.Root()).size(), 1u) << c.survey;
    EXPECT_TRUE(log.lines.empty());
  }
}

TEST_F(ConversionTest, MissingInputIsAFailureThatWritesNothing) {
  const std::string missing = folder_.Path("missing.sim");
  ExpectFailure<EInOutError>(missing, missing + " を開けません: ファイルが見つかりません");
  ExpectFailure<EInOutError>(
      folder_.Root().string(),
      folder_.Root().string() + " を開けません: ファイルへのアクセスが拒否されました");
  EXPECT_TRUE(OutputFiles().empty());
  EXPECT_TRUE(log_.lines.empty());
}

TEST_F(ConversionTest, InputDeletedBetweenThePassesWritesNothing) {
  const std::string input = Input("A01,1,P,1,2,3\r\nA01,2,P,1,2,3\r\n");
  // Two lines, then the pump after the first pass.
  testing::CallbackPump pump(3, [&] { std::filesystem::remove(input); });
  try {
    Run(input, pump);
    ADD_FAILURE() << "no failure";
  } catch (const EInOutError& failure) {
    EXPECT_EQ(failure.what(), input + " を開けません: ファイルが見つかりません");
    EXPECT_EQ(failure.ErrorNumber(), 2);
  }
  EXPECT_EQ(pump.Calls(), 3);
  EXPECT_TRUE(OutputFiles().empty());
  EXPECT_TRUE(log_.lines.empty());
}

TEST_F(ConversionTest, SecondRunThroughThePumpIsRefused) {
  const std::string input = Input("A01,1,P,1,2,3\r\nA01,2,Q,4,5,6\r\n");
  bool refused = false;
  testing::CallbackPump pump(1, [&] {
    EXPECT_TRUE(ConversionRunning());
    RecordingLog other_log;
    NoEventPump inner;
    try {
      RunConversion(input, folder_.Path("other.shp"), other_log, inner);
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

TEST_F(ConversionTest, PumpsAfterEveryLineAndAfterTheFirstPass) {
  testing::CallbackPump pump(0, [] {});
  Run(Input("A01,1,P,1,2,3\r\nZ00\r\nD99"), pump);
  EXPECT_EQ(pump.Calls(), 3 + 1 + 3);
}

TEST_F(ConversionTest, GdalReadsTheJapaneseColumnNames) {
  Run(Input(kSurvey));
  const std::string command = "ogrinfo -ro -so " + folder_.Path("out_sym.shp") + " out_sym 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string report;
  char chunk[4096];
  while (size_t got = fread(chunk, 1, sizeof chunk, pipe)) report.append(chunk, got);
  EXPECT_EQ(pclose(pipe), 0) << report;
  EXPECT_NE(report.find("点番号: Integer"), std::string::npos) << report;
  EXPECT_NE(report.find("点名称: String (61.0)"), std::string::npos) << report;
  EXPECT_NE(report.find("Feature Count: 5"), std::string::npos) << report;
  EXPECT_NE(report.find("3D Measured Point"), std::string::npos) << report;
}

}  // namespace
}  // namespace vastrel
