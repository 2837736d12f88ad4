// The layers' coordinate system (.prj) and code page (.cpg) files, read back
// by GDAL as a GIS user's tools would.
#include "engine/crs/coordinate_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/conversion_run.h"
#include "engine/crs/esri_wkt.h"
#include "engine/failures.h"
#include "engine/shapefile_output.h"
#include "testing/test_support.h"

namespace vastrel {
namespace {

using testing::OutputFileNames;
using testing::RecordingLog;
using testing::TempFolder;

// 北一
constexpr char kKitaichi[] = "\x96\x6B\x88\xEA";
// One lot of two points, with its name in Shift-JIS bytes. The leading std::string makes each + a
// string append; two bare literals could not be added.
const std::string kSurvey = std::string("A01,1,P,-40000,-15000,1\r\nA01,2,Q,-40010,-15000,1\r\n") +
                            "D00,1," + kKitaichi + ",1\r\nB01,1\r\nB01,2\r\nD99\r\n";

// Leaving epsg_code out runs the conversion without a coordinate system. The input is rewritten on
// each call, so a test may convert twice in the same folder. Failures pass through to the caller,
// and what the log and warnings collect is dropped.
void Convert(const TempFolder& folder, const std::string& output,
             std::optional<int> epsg_code = std::nullopt) {
  testing::WriteBytes(folder.Path("site.sim"), kSurvey);
  RecordingLog log;
  testing::RecordingWarnings warnings;
  NoEventPump pump;
  RunConversion(folder.Path("site.sim"), ShapefileOutput(folder.Path(output), epsg_code),
                {log, warnings, pump});
}

// The input is left out, so a test can compare the result with the expected output names alone.
std::vector<std::string> OutputFiles(const TempFolder& folder) {
  return testing::ListFilesBesides(folder.Root(), "site.sim");
}

// The EPSG code that GDAL finds for a layer: the last ID of the WKT that
// ogrinfo prints belongs to the coordinate system itself.
std::optional<int> EpsgCodeGdalReads(const std::string& shape_file) {
  // -so prints the layer summary without its features, so no attribute text can be mistaken for an
  // ID.
  const testing::CommandResult info = testing::RunCommand("ogrinfo -ro -so -al " + shape_file);
  EXPECT_EQ(info.exit_code, 0) << info.err;
  const size_t id = info.out.rfind("ID[\"EPSG\",");
  if (id == std::string::npos) return std::nullopt;
  // 10 is the length of the text searched for, and stoi stops at the closing bracket:
  // ID["EPSG",6677] gives 6677.
  return std::stoi(info.out.substr(id + 10));
}

TEST(CoordinateSystem, PlaneZonesAndEpsgNames) {
  struct Case {
    PlaneZone zone;
    int epsg_code;
  };
  // Codes run upwards by zone within a datum, so the first and last zones pin each range: for
  // JGD2011, zone 9 is 6669 + 8 = 6677.
  const Case cases[] = {
      {{1, Datum::kJgd2011}, 6669}, {{9, Datum::kJgd2011}, 6677},  {{19, Datum::kJgd2011}, 6687},
      {{1, Datum::kJgd2000}, 2443}, {{19, Datum::kJgd2000}, 2461}, {{1, Datum::kTokyo}, 30161},
      {{19, Datum::kTokyo}, 30179},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EpsgCodeOf(c.zone), c.epsg_code);
    EXPECT_EQ(PlaneZoneOf(c.epsg_code), c.zone);
  }
  // The codes just below and above each of the three ranges, and a geographic one.
  for (int outside : {2442, 2462, 6668, 6688, 30160, 30180, 4326}) {
    EXPECT_EQ(PlaneZoneOf(outside), std::nullopt) << outside;
  }
  // Counting on from the first code would turn zone 0 into 6668 and zone 20 into 30180, so the
  // zone has to be checked before a code is given.
  EXPECT_THROW(EpsgCodeOf({0, Datum::kJgd2011}), Failure);
  EXPECT_THROW(EpsgCodeOf({20, Datum::kTokyo}), Failure);

  EXPECT_EQ(DatumNamed("jgd2000"), Datum::kJgd2000);
  EXPECT_EQ(DatumNamed("TOKYO"), Datum::kTokyo);
  EXPECT_EQ(DatumNamed("wgs84"), std::nullopt);

  EXPECT_EQ(EpsgName(6677), "EPSG:6677");
  EXPECT_EQ(ParseEpsgName("EPSG:6677"), 6677);
  EXPECT_EQ(ParseEpsgName("epsg:30179"), 30179);
  // The ten-digit code still fits a 32-bit int, so its refusal does not come from overflow.
  for (const char* bad : {"", "EPSG:", "6677", "EPSG:66a7", "EPSG: 6677", "EPSG:-1",
                          "EPSG:1234567890", "ESRI:102610"}) {
    EXPECT_EQ(ParseEpsgName(bad), std::nullopt) << bad;
  }
}

TEST(CoordinateSystem, EveryPlaneZoneHasAnEsriForm) {
  for (Datum datum : kDatums) {
    for (int zone = 1; zone <= kZoneCount; ++zone) {
      const std::string wkt = EsriWktForEpsg(EpsgCodeOf({zone, datum}));
      // PROJCS is the WKT1 keyword that Esri's form uses; WKT2 would begin with PROJCRS.
      EXPECT_TRUE(wkt.starts_with("PROJCS[")) << zone;
      EXPECT_EQ(wkt.find('\n'), std::string::npos) << zone;
    }
  }
}

TEST(CoordinateSystem, GdalReadsTheEpsgCodeOfEachLayer) {
  // The first and last JGD2011 zones, zone 9 of the two older datums (2443 + 8 and 30161 + 8), and
  // 3857, which is projected but no plane zone and must be accepted too.
  const int codes[] = {6669, 6687, 2451, 30169, 3857};
  TempFolder plain;
  Convert(plain, "out.shp");
  for (size_t i = 0; i < std::size(codes); ++i) {
    const int code = codes[i];
    SCOPED_TRACE(code);
    TempFolder folder;
    Convert(folder, "out.shp", code);
    EXPECT_EQ(OutputFiles(folder), OutputFileNames("out", /*with_prj=*/true));
    const std::string layers[] = {"out", "out_lin", "out_sym"};
    for (const std::string& layer : layers) {
      EXPECT_EQ(testing::ReadBytes(folder.Path(layer + ".prj")), EsriWktForEpsg(code)) << layer;
    }
    // The three .prj are the same text: GDAL reads one of them per code.
    const std::string& layer = layers[i % 3];
    // With five codes, i % 3 picks out, out_lin, out_sym, out, out_lin, so every layer is read at
    // least once.
    EXPECT_EQ(EpsgCodeGdalReads(folder.Path(layer + ".shp")), code) << layer;
    // The layers themselves are those of a run without a coordinate system.
    for (const std::string& name : OutputFileNames("out")) {
      // Comparing inside EXPECT_TRUE keeps a mismatch from printing whole binary files.
      EXPECT_TRUE(testing::ReadBytes(folder.Path(name)) == testing::ReadBytes(plain.Path(name)))
          << name;
    }
  }
}

// An unknown code, or one of no plane coordinates (the layers' coordinates
// would read as degrees), fails before anything is written.
TEST(CoordinateSystem, UnknownOrNonPlaneEpsgCodeFailsBeforeAnythingIsWritten) {
  TempFolder folder;
  // Files of an earlier run stand in the way, so that a failing run which truncated or removed
  // them would be noticed.
  testing::WriteBytes(folder.Path("out.shp"), "earlier");
  testing::WriteBytes(folder.Path("out.prj"), "earlier");
  const std::pair<int, std::string> cases[] = {
      {99999, "EPSG:99999 は PROJ の座標系データベースにありません"},
      {0, "EPSG:0 は PROJ の座標系データベースにありません"},
      {4326, "EPSG:4326 (WGS 84, 地理座標系) は平面直角座標の座標系ではありません"},
      {4978, "EPSG:4978 (WGS 84, 地心座標系) は平面直角座標の座標系ではありません"},
  };
  for (const auto& [code, message] : cases) {
    EXPECT_EQ(testing::FailureMessage<Failure>([&] { Convert(folder, "out.shp", code); }), message)
        << code;
    // NonPlaneSystem has a value only for a known system of the wrong kind. Unknown codes give
    // nullopt just as plane ones do, so nullopt alone does not mean that a code is usable.
    EXPECT_EQ(NonPlaneSystem(code).has_value(), code > 0 && code != 99999) << code;
  }
  EXPECT_EQ(NonPlaneSystem(6677), std::nullopt);
  EXPECT_EQ(OutputFiles(folder), (std::vector<std::string>{"out.prj", "out.shp"}));
  EXPECT_EQ(testing::ReadBytes(folder.Path("out.shp")), "earlier");
  // A failure must also end the running state, here after four failed conversions.
  EXPECT_FALSE(ConversionRunning());
}

TEST(CoordinateSystem, RunWithoutOneRemovesTheEarlierPrj) {
  TempFolder folder;
  // This .prj belongs to none of the output's layers, so the second run must leave it alone.
  testing::WriteBytes(folder.Path("other.prj"), "not ours");
  Convert(folder, "out.shp", 6677);
  EXPECT_EQ(EpsgCodeGdalReads(folder.Path("out_sym.shp")), 6677);
  Convert(folder, "out.shp");
  std::vector<std::string> expected = OutputFileNames("out");
  expected.push_back("other.prj");
  // The listing is compared in order, and other.prj sorts before the out files.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(OutputFiles(folder), expected);
  EXPECT_EQ(EpsgCodeGdalReads(folder.Path("out_sym.shp")), std::nullopt);
}

TEST(CodePageFile, GdalReadsShiftJisFromItAlone) {
  TempFolder folder;
  Convert(folder, "out.shp");
  for (const char* layer : {"out", "out_lin", "out_sym"}) {
    // The whole content is compared, so even a trailing newline would fail.
    EXPECT_EQ(testing::ReadBytes(folder.Path(std::string(layer) + ".cpg")), "932");
  }
  // A table whose language driver byte is zeroed by some other tool.
  {
    // Opening with in as well as out keeps the table's content, where out alone would truncate it.
    // The enclosing block closes the stream, so the byte is on disk before the table is read
    // again.
    std::fstream table(folder.Path("out.dbf"), std::ios::in | std::ios::out | std::ios::binary);
    // Byte 29 of a .dbf header holds the language driver.
    table.seekp(29);
    table.put('\0');
  }
  // If the byte were still set, GDAL could take the code page from it and the checks below would
  // prove nothing about the .cpg.
  ASSERT_EQ(testing::ReadLayer(folder.Path("out")).language_driver, 0);
  // No -so here: the feature values have to be printed for the lot's name to be found.
  const std::string command = "ogrinfo -ro -al " + folder.Path("out.shp");
  const testing::CommandResult with_cpg = testing::RunCommand(command);
  EXPECT_NE(with_cpg.out.find("画地名 (String) = 北一"), std::string::npos) << with_cpg.out;
  // Without the .cpg nothing tells GDAL the code page.
  std::filesystem::remove(folder.Path("out.cpg"));
  const testing::CommandResult without = testing::RunCommand(command);
  EXPECT_EQ(without.out.find("北一"), std::string::npos) << without.out;
}

}  // namespace
}  // namespace vastrel
