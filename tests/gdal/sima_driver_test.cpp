// The SIMA driver as GDAL's programs meet it, through the plugin GDAL
// loads: its layers and features, the checks that GDAL's test_ogrsf makes
// of a read-only driver, filters, failures and warnings, what it claims,
// the virtual file system and its open options.
#include <cpl_vsi.h>
#include <gtest/gtest.h>
#include <ogr_spatialref.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "testing/command.h"
#include "testing/scratch_files.h"
#include "tests/gdal/gdal_test_support.h"

namespace vastrel {
namespace {

using testing::CapturedErrors;
using testing::OpenVector;
using testing::ReadRest;
using testing::TempFolder;

// Names in Shift_JIS: 北一 and 画地.
#define KITA_ICHI "\x96\x6B\x88\xEA"
// Both names are macros because only literals join at compile time with the literals around them.
// Closing the literal right after its last escape matters too: a hex escape runs on for as long as
// hex digits follow it.
#define KAKUCHI "\x89\xE6\x92\x6E"

// A closed lot listed counter-clockwise, an open lot whose last point is
// defined after it, a lot without vertices and a point no lot uses.
constexpr char kSite[] =
    "G00,01,site\r\n"
    "A01,1,P1,0,0,1.5\r\n"
    "A01,2," KITA_ICHI
    ",0,10,2\r\n"
    "A01,3,P3,10,10,3\r\n"
    "D00,1," KAKUCHI
    ",1\r\nB01,1\r\nB01,2\r\nB01,3\r\nD99\r\n"
    "D00,2,L2,2\r\nB01,3\r\nB01,4\r\nD99\r\n"
    "D00,3,,1\r\nD99\r\n"
    "A01,4,P4,5,5,0\r\n"
    "A01,5,P5,-2.25,7.125,-1\r\n";

// The site and then many points, a file larger than the driver reads at
// once, so that reading its first features again goes back to the file.
std::string LargeSite() {
  // kSite already defines points 1 to 5, so the added ones start at 6 and the whole file holds
  // 20,000 points. In the point layer a feature's id then equals its point number, which lets a
  // test ask for id 20,000 and expect the last line.
  std::string sima = kSite;
  // The long name is there for its size alone: with it an added line takes 64 to 68 bytes, and the
  // file grows to about 1.3 million bytes.
  const std::string name(50, 'P');
  for (int number = 6; number <= 20'000; ++number) {
    sima += "A01," + std::to_string(number) + "," + name + ",1,2,3\r\n";
  }
  return sima;
}

// The site and then points with lots among them, more than the driver
// keeps a place for: a point is found by reading on from an earlier one.
std::string InterleavedSite() {
  std::string sima = kSite;
  // Numbers 6 to 120 give 120 points together with those of kSite. Point n has X = n and Y = 2, so
  // on the map it stands at (2, n).
  for (int number = 6; number <= 120; ++number) {
    const std::string n = std::to_string(number);
    sima += "A01," + n + ",P" + n + "," + n + ",2,3\r\n";
    // Every seventh point is followed by an open lot from point 1 to itself: 7, 14 and so on to
    // 119, 17 lots in all. Lot 7 becomes the line (0 0,2 7). Each lot uses the point just written,
    // so no lot here refers to a later line.
    if (number % 7 == 0) sima += "D00," + n + ",L" + n + ",2\r\nB01,1\r\nB01," + n + "\r\nD99\r\n";
  }
  return sima;
}

// One input and what its three layers must give. The expected strings have the form of
// testing::Describe, one for each feature in reading order; an empty list means that the layer is
// there but has no features.
struct FileCase {
  const char* what;
  std::string sima;
  std::vector<std::string> polygons, polylines, points;
};

// The fixture shows the rules of the mapping. A file's X is the map's y, so point 2 with X 0 and Y
// 10 becomes (10 0 2). Lot 1 lists (0 0), (10 0), (10 10) and comes back closed and clockwise.
// Lots of type 1 go to the polygons and lots of type 2 to the lines, and a lot without vertices
// stays as a feature with a null geometry.
TEST(SimaDriver, ReadsEachFileIntoTheThreeLayers) {
  // In the third case the literal has to be split after \x1A: the A that opens the next record is
  // itself a hex digit and would be taken into the escape. Point 3 stands behind that byte and
  // must not appear.
  const FileCase cases[] = {
      {"points, lots, Shift_JIS names, a point defined after its lot",
       kSite,
       {"1 | 画地 | 1 | POLYGON ((0 0,10 10,10 0,0 0))", "3 |  | 1 | null"},
       {"2 | L2 | 2 | LINESTRING (10 10,5 5)"},
       {"1 | P1 | 0.000 | 0.000 | 1.500 | POINT Z (0 0 1.5)",
        "2 | 北一 | 0.000 | 10.000 | 2.000 | POINT Z (10 0 2)",
        "3 | P3 | 10.000 | 10.000 | 3.000 | POINT Z (10 10 3)",
        "4 | P4 | 5.000 | 5.000 | 0.000 | POINT Z (5 5 0)",
        "5 | P5 | -2.250 | 7.125 | -1.000 | POINT Z (7.125 -2.25 -1)"}},
      {"a header and nothing else", "G00,01,empty\r\n", {}, {}, {}},
      {"lines ending in CR, the input ending at 0x1A",
       "A01,1,P,1,2,3\rA01,2,Q,4,5,6\r\x1A"
       "A01,3,R,7,8,9\r",
       {},
       {},
       {"1 | P | 1.000 | 2.000 | 3.000 | POINT Z (2 1 3)",
        "2 | Q | 4.000 | 5.000 | 6.000 | POINT Z (5 4 6)"}},
      {"an empty line first",
       "\r\nA01,1,P,1,2,3.125\r\n",
       {},
       {},
       {"1 | P | 1.000 | 2.000 | 3.125 | POINT Z (2 1 3.125)"}},
  };
  for (const FileCase& file : cases) {
    SCOPED_TRACE(file.what);
    // Each case has a folder of its own, so all can use the name site.sim. The layers are named
    // after the file and not after its G00 record, since the cases without such a record find the
    // same three names.
    TempFolder folder;
    testing::WriteBytes(folder.Path("site.sim"), file.sima);
    GDALDatasetUniquePtr dataset = OpenVector(folder.Path("site.sim"));
    ASSERT_NE(dataset, nullptr);
    EXPECT_STREQ(dataset->GetDriver()->GetDescription(), "SIMA");
    // A fatal check, because the lines below use the layers without testing for null. All three
    // layers must exist even for a file that has only a header.
    ASSERT_EQ(dataset->GetLayerCount(), 3);
    EXPECT_EQ(ReadRest(*dataset->GetLayerByName("site")), file.polygons);
    EXPECT_EQ(ReadRest(*dataset->GetLayerByName("site_lin")), file.polylines);
    EXPECT_EQ(ReadRest(*dataset->GetLayerByName("site_sym")), file.points);
  }
}

TEST(SimaDriver, LayersCarryTheShapefilesColumnsInOrder) {
  TempFolder folder;
  testing::WriteBytes(folder.Path("site.sim"), kSite);
  GDALDatasetUniquePtr dataset = OpenVector(folder.Path("site.sim"));
  ASSERT_NE(dataset, nullptr);

  struct Column {
    std::string name;
    OGRFieldType type;
    int width, precision;
    // The defaulted comparison covers every member, so one EXPECT_EQ on two vectors catches a
    // column that is missing, added, moved or given another type, width or precision.
    bool operator==(const Column&) const = default;
  };
  auto columns = [](OGRLayer* layer) {
    std::vector<Column> result;
    const OGRFeatureDefn* definition = layer->GetLayerDefn();
    for (int i = 0; i < definition->GetFieldCount(); ++i) {
      const OGRFieldDefn* field = definition->GetFieldDefn(i);
      result.push_back(
          {field->GetNameRef(), field->GetType(), field->GetWidth(), field->GetPrecision()});
    }
    return result;
  };
  const std::vector<Column> lot_columns = {{"画地番号", OFTInteger, 9, 0},
                                           {"画地名", OFTString, 61, 0},
                                           {"画地タイプ", OFTInteger, 2, 0}};
  const std::vector<Column> point_columns = {{"点番号", OFTInteger, 6, 0},
                                             {"点名称", OFTString, 61, 0},
                                             {"X", OFTReal, 11, 3},
                                             {"Y", OFTReal, 11, 3},
                                             {"Z", OFTReal, 9, 3}};

  const struct {
    const char* name;
    OGRwkbGeometryType type;
    // A reference, not a copy: it binds to the two vectors declared above, which live until the
    // test ends.
    const std::vector<Column>& columns;
  } expected[] = {{"site", wkbPolygon, lot_columns},
                  {"site_lin", wkbLineString, lot_columns},
                  {"site_sym", wkbPoint25D, point_columns}};
  // Here the layers are taken by index, which fixes their order as well: polygons, then lines,
  // then points. Other tests rely on it when they call GetLayer(1) or GetLayer(2).
  for (int i = 0; i < 3; ++i) {
    OGRLayer* layer = dataset->GetLayer(i);
    EXPECT_STREQ(layer->GetName(), expected[i].name);
    EXPECT_EQ(layer->GetGeomType(), expected[i].type) << expected[i].name;
    EXPECT_EQ(columns(layer), expected[i].columns) << expected[i].name;
    EXPECT_TRUE(layer->TestCapability(OLCStringsAsUTF8));
    EXPECT_FALSE(layer->TestCapability(OLCSequentialWrite));
  }
}

// What test_ogrsf -ro checks of every layer: the count, random access by
// id and by index, the extent and reading again.
TEST(SimaDriver, CountIdsRandomAccessAndExtentAgreeWithReading) {
  TempFolder folder;
  testing::WriteBytes(folder.Path("site.sim"), InterleavedSite());
  GDALDatasetUniquePtr dataset = OpenVector(folder.Path("site.sim"));
  ASSERT_NE(dataset, nullptr);
  for (OGRLayer* layer : dataset->GetLayers()) {
    SCOPED_TRACE(layer->GetName());
    EXPECT_TRUE(layer->TestCapability(OLCFastFeatureCount));
    EXPECT_TRUE(layer->TestCapability(OLCRandomRead));

    // All features are read and kept before any random access, because SetNextByIndex below moves
    // the layer's reading position and would disturb a sequential read still under way.
    std::vector<OGRFeatureUniquePtr> read;
    while (OGRFeatureUniquePtr feature{layer->GetNextFeature()}) read.push_back(std::move(feature));
    EXPECT_EQ(layer->GetFeatureCount(), static_cast<GIntBig>(read.size()));

    OGREnvelope extent;
    // With FALSE the layer is asked for an extent only if it has one without a costly scan. No
    // extent is an allowed answer, and it is checked further down against the features' own
    // geometries.
    const bool has_extent = layer->GetExtent(&extent, FALSE) == OGRERR_NONE;
    OGREnvelope of_features;
    for (size_t i = 0; i < read.size(); ++i) {
      // Ids count from 1 without gaps in each layer, while indexes count from 0. The feature at
      // index 0 therefore has id 1, whatever number the file gives the lot or point.
      const GIntBig id = static_cast<GIntBig>(i) + 1;
      EXPECT_EQ(read[i]->GetFID(), id);
      OGRFeatureUniquePtr by_id{layer->GetFeature(id)};
      ASSERT_NE(by_id, nullptr);
      EXPECT_TRUE(by_id->Equal(read[i].get())) << id;
      // The index moves the reading position, and the next GetNextFeature must return exactly that
      // feature. Going through every index makes the layer find places both at and between the
      // ones it keeps.
      ASSERT_EQ(layer->SetNextByIndex(static_cast<GIntBig>(i)), OGRERR_NONE);
      OGRFeatureUniquePtr by_index{layer->GetNextFeature()};
      ASSERT_NE(by_index, nullptr);
      EXPECT_TRUE(by_index->Equal(read[i].get())) << i;
      // A lot without vertices has no geometry and adds nothing to the extent, so it is left out
      // of the merge.
      if (const OGRGeometry* geometry = read[i]->GetGeometryRef()) {
        OGREnvelope envelope;
        geometry->getEnvelope(&envelope);
        of_features.Merge(envelope);
        EXPECT_TRUE(has_extent && extent.Contains(envelope));
      }
    }
    // A layer reports an extent exactly when at least one of its features has a geometry; an
    // OGREnvelope counts as initialised only after its first Merge.
    EXPECT_EQ(has_extent, of_features.IsInit());
    // Equality is stricter than the Contains check above: an extent that is merely large enough
    // would pass there and fail here.
    EXPECT_TRUE(!has_extent || of_features == extent);
    // Ids one below the first and one past the last must give null, not the nearest feature.
    EXPECT_EQ(OGRFeatureUniquePtr(layer->GetFeature(0)), nullptr);
    EXPECT_EQ(OGRFeatureUniquePtr(layer->GetFeature(static_cast<GIntBig>(read.size()) + 1)),
              nullptr);

    // The last SetNextByIndex and read left the layer at its end, so without this reset ReadRest
    // would return nothing.
    layer->ResetReading();
    std::vector<std::string> again = ReadRest(*layer);
    ASSERT_EQ(again.size(), read.size());
    for (size_t i = 0; i < read.size(); ++i) EXPECT_EQ(again[i], testing::Describe(*read[i]));
  }
}

TEST(SimaDriver, SpatialAndAttributeFiltersSelectFeatures) {
  TempFolder folder;
  testing::WriteBytes(folder.Path("site.sim"), kSite);
  GDALDatasetUniquePtr dataset = OpenVector(folder.Path("site.sim"));
  ASSERT_NE(dataset, nullptr);
  OGRLayer* points = dataset->GetLayerByName("site_sym");

  // Map x is the file's Y value: points 2 (10, 0) and 3 (10, 10).
  points->SetSpatialFilterRect(9, -1, 11, 11);
  // Point 5 lies at (7.125, -2.25) on the map and falls outside the rectangle, as do points 1 and
  // 4.
  EXPECT_EQ(points->GetFeatureCount(), 2);
  // The capability depends on the filter: the count is announced as fast without one, as another
  // test checks, but no longer once a rectangle is set.
  EXPECT_FALSE(points->TestCapability(OLCFastFeatureCount));
  std::vector<std::string> inside = ReadRest(*points);
  ASSERT_EQ(inside.size(), 2u);
  EXPECT_EQ(inside[0].substr(0, 4), "2 | ");
  EXPECT_EQ(inside[1].substr(0, 4), "3 | ");

  // The two filters work together. The rectangle leaves points 2 and 3, and the condition on the
  // number leaves point 3 alone.
  points->SetAttributeFilter("\"点番号\" >= 3");
  EXPECT_EQ(points->GetFeatureCount(), 1);
  // Removing the rectangle must keep the attribute filter, which by itself passes points 3, 4 and
  // 5.
  points->SetSpatialFilter(nullptr);
  EXPECT_EQ(points->GetFeatureCount(), 3);
  // With a filter set, the index counts the features that pass it. Among points 3, 4 and 5, index
  // 1 is point 4, whereas index 1 of the unfiltered layer would be point 2.
  ASSERT_EQ(points->SetNextByIndex(1), OGRERR_NONE);
  OGRFeatureUniquePtr second{points->GetNextFeature()};
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetFID(), 4);

  points->SetAttributeFilter(nullptr);
  points->ResetReading();
  EXPECT_EQ(ReadRest(*points).size(), 5u);

  OGRLayer* polygons = dataset->GetLayerByName("site");
  // The condition is UTF-8 text while kSite holds the name in Shift_JIS, so a match shows that
  // filters compare the decoded name.
  polygons->SetAttributeFilter("\"画地名\" = '画地'");
  EXPECT_EQ(polygons->GetFeatureCount(), 1);
}

TEST(SimaDriver, ABadLineFailsTheOpenWithItsLineNumber) {
  // In the second case the fault is a blank after the 2 in the fourth line: numbers are taken
  // strictly, and the message quotes the field with its blank.
  const struct {
    const char* sima;
    const char* message;
  } cases[] = {
      // The first pass meets a bad point, the second a bad lot.
      {"A01,1,P,1,2,3\r\nA01,2,Q,x,5,6\r\n", "2 行目 A01 の X: 'x' は浮動小数点数ではありません"},
      {"A01,1,P,1,2,3\r\nD00,1,L,1\r\nB01,1\r\nB01,2 \r\nD99\r\n",
       "4 行目 B01 の点番号: '2 ' は整数ではありません"},
  };
  for (const auto& file : cases) {
    TempFolder folder;
    const std::string path = folder.Path("bad.sim");
    testing::WriteBytes(path, file.sima);
    // The capture has to exist before the open, since it collects only what is reported during its
    // lifetime.
    CapturedErrors errors;
    EXPECT_EQ(OpenVector(path), nullptr);
    // The whole list is compared, so a second failure reported for the same fault would also break
    // the test.
    EXPECT_EQ(errors.Messages(CE_Failure), std::vector<std::string>{path + ": " + file.message});
  }
}

TEST(SimaDriver, WarningsOfTheEngineBecomeGdalWarnings) {
  TempFolder folder;
  const std::string path = folder.Path("site.sim");
  // Point 9 is not defined, and B01,9 is the fourth line, the number the warning must carry. The
  // lot loses that vertex but is kept, as a line with the single position (2 1).
  testing::WriteBytes(path, "A01,1,P,1,2,3\r\nD00,7,L,2\r\nB01,1\r\nB01,9\r\nD99\r\n");
  CapturedErrors errors;
  GDALDatasetUniquePtr dataset = OpenVector(path);
  ASSERT_NE(dataset, nullptr);
  EXPECT_EQ(errors.Messages(CE_Failure), std::vector<std::string>{});
  EXPECT_EQ(
      errors.Messages(CE_Warning),
      std::vector<std::string>{
          path +
          ": 警告: 4 行目: 点番号 9 の点は A01 で定義されていません: 画地の頂点から外しました"});
  EXPECT_EQ(ReadRest(*dataset->GetLayer(1)),
            std::vector<std::string>{"7 | L | 2 | LINESTRING (2 1)"});
  // Also where QGIS's layer information shows them: the dataset's and each
  // layer's metadata.
  const char* warning =
      "警告: 4 行目: 点番号 9 の点は A01 で定義されていません: 画地の頂点から外しました";
  // The casts give the initializer list one element type, as dataset and layer pointers differ.
  // The warning concerns a lot in layer 1, yet layers 0 and 2 must show it too.
  for (GDALMajorObject* object : {static_cast<GDALMajorObject*>(dataset.get()),
                                  static_cast<GDALMajorObject*>(dataset->GetLayer(0)),
                                  static_cast<GDALMajorObject*>(dataset->GetLayer(2))}) {
    EXPECT_STREQ(object->GetMetadataItem("WARNING_COUNT"), "1");
    EXPECT_STREQ(object->GetMetadataItem("WARNING_1", "SIMA_WARNINGS"), warning);
    EXPECT_EQ(object->GetMetadataItem("WARNING_2", "SIMA_WARNINGS"), nullptr);
  }
  // The first dataset is still open on this path, but nothing reads from it after this line. A
  // file without warnings must report a count of 0, not leave the item out.
  testing::WriteBytes(path, "A01,1,P,1,2,3\r\n");
  GDALDatasetUniquePtr clean = OpenVector(path);
  ASSERT_NE(clean, nullptr);
  EXPECT_STREQ(clean->GetMetadataItem("WARNING_COUNT"), "0");

  // Past the few hundred kept, the count is still whole.
  std::string many = "A01,1,P,1,2,3\r\nD00,7,L,2\r\n";
  // Each of the 600 vertices names the undefined point 9 and gives one warning. Items 1 to 500
  // hold messages, and item 501 sums up the rest: 600 - 500 = 100 more.
  for (int vertex = 0; vertex < 600; ++vertex) many += "B01,9\r\n";
  testing::WriteBytes(path, many + "D99\r\n");
  CapturedErrors more_errors;
  GDALDatasetUniquePtr warned = OpenVector(path);
  ASSERT_NE(warned, nullptr);
  EXPECT_STREQ(warned->GetMetadataItem("WARNING_COUNT"), "600");
  EXPECT_STREQ(warned->GetMetadataItem("WARNING_501", "SIMA_WARNINGS"), "ほか 100 件の警告");
  EXPECT_EQ(warned->GetMetadataItem("WARNING_502", "SIMA_WARNINGS"), nullptr);
}

// Every file named .sim is the driver's: it either reads it or says why
// not, in the converter's words, where GDAL's callers (QGIS among them)
// show a failure.
TEST(SimaDriver, ClaimsEveryFileNamedSimAndSaysWhyItRefusesOne) {
  // A std::string, not a char pointer, so that the table can append the reason to it with +.
  const std::string not_sima = " は SIMA ファイルではありません";
  const struct {
    const char* name;
    const char* content;
    bool claimed;
    std::string refusal;  // after "NAME: NAME"; empty when it opens
  } cases[] = {
      {"site.sim", "G00,01,site\r\n", true, ""},
      {"SITE.SIM", "A01,1,P,1,2,3\r\n", true, ""},
      {"mark.sim", "\xEF\xBB\xBFG00,01,site\r\n", true, ""},
      {"empty.sim", "", true, ""},
      {"first-empty.sim", "\r\nG00,01,site\r\n", true, ""},
      {"site.txt", "G00,01,site\r\n", false, ""},
      {"site.csv", "A01,1,P,1,2,3\r\n", false, ""},
      {"notes.sim", "hello,world\r\n", true, not_sima},
      {"lower.sim", "g00,01,site\r\n", true,
       not_sima + ": 1 行目のレコードコード 'g00' に小文字があります"},
      {"blank.sim", " G00,01\r\n", true,
       not_sima + ": 1 行目のレコードコード ' G00' の前に空白があります"},
      {"tab.sim", "A01\t1\tP\t1\t2\t3\r\n", true,
       not_sima + ": 1 行目のレコードコード 'A01' の後がコンマでなくタブです"},
      {"jpgis.sim", "<?xml version=\"1.0\"?>\n<jps:GI/>\n", true,
       not_sima + ": XML です (JPGIS 形式の SIMA は読めません)"},
  };
  TempFolder folder;
  for (const auto& file : cases) {
    SCOPED_TRACE(file.name);
    // Names that differ only in case, such as site.sim and SITE.SIM, may be one file on some file
    // systems. That does no harm, since each case writes its content just before using it.
    const std::string path = folder.Path(file.name);
    testing::WriteBytes(path, file.content);
    // This only asks which driver would take the file, apart from whether it then opens: notes.sim
    // must be claimed here and refused below. No driver at all gives null, which counts as not
    // claimed.
    GDALDriverH driver = GDALIdentifyDriver(path.c_str(), nullptr);
    const bool claimed = driver != nullptr && EQUAL(GDALGetDescription(driver), "SIMA");
    EXPECT_EQ(claimed, file.claimed);
    // For a file the driver does not claim, nothing is expected of an open: what other drivers
    // make of it is not this test's matter.
    if (!file.claimed) continue;
    CapturedErrors errors;
    const bool opened = OpenVector(path) != nullptr;
    EXPECT_EQ(opened, file.refusal.empty());
    if (!opened) {
      // The path stands twice in the message, once as the prefix of the driver's failures and once
      // as the subject of the sentence that follows.
      EXPECT_EQ(errors.Messages(CE_Failure),
                std::vector<std::string>{path + ": " + path + file.refusal});
    }
  }
}

TEST(SimaDriver, ReadsThroughGdalsVirtualFiles) {
  // A file in memory, and one in a zip archive in memory.
  const std::string in_memory = "/vsimem/survey/site.sim";
  const std::string zip = "/vsimem/survey/site.zip";
  // The path of the archive is nested whole inside the prefix, which gives
  // /vsizip//vsimem/survey/site.zip/folder/site.sim.
  const std::string in_zip = "/vsizip/" + zip + "/folder/site.sim";
  for (const std::string& path : {in_memory, in_zip}) {
    VSILFILE* file = VSIFOpenL(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    // kSite is an array, so sizeof gives its length with the closing NUL, and the - 1 keeps that
    // byte out of the file. With an item size of 1 the call returns the number of bytes written.
    ASSERT_EQ(VSIFWriteL(kSite, 1, sizeof kSite - 1, file), sizeof kSite - 1);
    // The close is checked as well because buffered data, and the directory at the end of the zip
    // archive, may be written only then.
    ASSERT_EQ(VSIFCloseL(file), 0);
  }
  for (const std::string& path : {in_memory, in_zip}) {
    SCOPED_TRACE(path);
    GDALDatasetUniquePtr dataset = OpenVector(path);
    ASSERT_NE(dataset, nullptr);
    EXPECT_EQ(dataset->GetLayerByName("site_sym")->GetFeatureCount(), 5);
    EXPECT_EQ(dataset->GetLayerByName("site")->GetFeatureCount(), 2);
  }
  // Files under /vsimem/ last as long as the process, so they are removed here to keep them from
  // later tests.
  VSIUnlink(in_memory.c_str());
  VSIUnlink(zip.c_str());
}

// QGIS opens a file again for each layer and reads the datasets in turns.
TEST(SimaDriver, DatasetsOfOneFileReadInTurns) {
  TempFolder folder;
  const std::string path = folder.Path("site.sim");
  testing::WriteBytes(path, LargeSite());
  GDALDatasetUniquePtr alone = OpenVector(path);
  GDALDatasetUniquePtr first = OpenVector(path);
  GDALDatasetUniquePtr second = OpenVector(path);
  ASSERT_NE(alone, nullptr);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // The outer index of read runs over six layers, those of the first dataset and then those of the
  // second; expected has three entries, which serve both.
  std::vector<std::vector<std::string>> expected, read(6);
  for (OGRLayer* layer : alone->GetLayers()) expected.push_back(ReadRest(*layer));
  // Each of the six layers in turn gives its next feature until all end.
  for (bool any = true; any;) {
    any = false;
    for (int i = 0; i < 6; ++i) {
      GDALDataset& dataset = i < 3 ? *first : *second;
      // The lot layers end after a few rounds while the points go on for 20,000, so an ended layer
      // is asked again and again and must keep answering null.
      if (OGRFeatureUniquePtr feature{dataset.GetLayer(i % 3)->GetNextFeature()}) {
        read[i].push_back(testing::Describe(*feature));
        any = true;
      }
    }
  }
  // Layer i belongs to dataset i / 3 and is its layer i % 3. For i = 4 that is the lines of the
  // second dataset, compared with expected[1].
  for (int i = 0; i < 6; ++i) EXPECT_EQ(read[i], expected[i % 3]) << i;
  // Guards the comparison above, which would also hold if all three datasets had stopped early at
  // the same feature.
  EXPECT_EQ(expected[2].size(), 20'000u);
  // Random access between the two, from the end of the file to its start.
  for (GIntBig id : {20'000, 1, 10'000}) {
    for (GDALDataset* dataset : {first.get(), second.get()}) {
      OGRFeatureUniquePtr feature{dataset->GetLayer(2)->GetFeature(id)};
      ASSERT_NE(feature, nullptr);
      EXPECT_EQ(testing::Describe(*feature), expected[2][id - 1]);
    }
  }
}

// A dataset reads its features from the file when they are asked for: once
// the file has changed, a read from it fails instead of mixing the file's
// new lines with what was found when it opened.
TEST(SimaDriver, AFileChangedAfterOpeningFailsTheReadsThatFollow) {
  const struct {
    const char* what;
    std::string sima;
    GIntBig last_point;
  } files[] = {{"larger than one read", LargeSite(), 20'000}, {"read at once", kSite, 5}};
  for (const auto& file : files) {
    std::string same_size = file.sima;
    // Both texts are 13 characters long, so only the X of point 1 changes, from 0 to 9, and the
    // file keeps its size. A check of the size alone would miss this change.
    same_size.replace(same_size.find("A01,1,P1,0,0,"), 13, "A01,1,P1,9,0,");
    const struct {
      const char* what;
      std::string sima;
    } changes[] = {{"a point added", file.sima + "A01,20001,Q,1,1,1\r\n"},
                   {"a value changed, the size kept", same_size}};
    for (const auto& change : changes) {
      SCOPED_TRACE(std::string(file.what) + ", " + change.what);
      TempFolder folder;
      const std::string path = folder.Path("site.sim");
      testing::WriteBytes(path, file.sima);
      GDALDatasetUniquePtr dataset = OpenVector(path);
      ASSERT_NE(dataset, nullptr);
      OGRLayer* points = dataset->GetLayerByName("site_sym");
      // Reading the last point first shows that the dataset works before the change, and in the
      // large file it moves the reading far from point 1.
      ASSERT_NE(OGRFeatureUniquePtr(points->GetFeature(file.last_point)), nullptr);

      testing::WriteBytes(path, change.sima);
      // A file system may keep the time of both writes alike.
      const auto written = std::filesystem::last_write_time(path);
      // Without this step a coarse clock could leave the same-size change with neither a new size
      // nor a new time to be noticed by.
      std::filesystem::last_write_time(path, written + std::chrono::seconds(1));
      CapturedErrors errors;
      EXPECT_EQ(OGRFeatureUniquePtr(points->GetFeature(1)), nullptr);
      EXPECT_EQ(OGRFeatureUniquePtr(dataset->GetLayerByName("site")->GetNextFeature()), nullptr);
      const std::string changed = path + " は開いた後に変更されました: 開き直してください";
      // Each of the two reads reports one failure of its own, in order and with its layer's name
      // in front, so the second layer does not stay silent because the first has already
      // complained.
      EXPECT_EQ(errors.Messages(CE_Failure),
                (std::vector<std::string>{"site_sym: " + changed, "site: " + changed}));
    }
  }
}

// QGIS opens a file again for each layer, on threads of its own.
TEST(SimaDriver, OpensOnSeveralThreadsAtOnce) {
  TempFolder folder;
  const std::string path = folder.Path("site.sim");
  testing::WriteBytes(path, kSite);
  std::vector<GIntBig> counts(4);
  std::vector<size_t> read(4);  // features read
  std::vector<std::thread> threads;
  for (size_t i = 0; i < counts.size(); ++i) {
    // Each thread gets references to its own two elements, so no lock is needed. The vectors must
    // not be resized while the threads run, and i is used only in the captures, never inside the
    // thread.
    threads.emplace_back([&path, &count = counts[i], &read = read[i]] {
      // CPL keeps its stack of error handlers per thread, so the handler must be set and removed
      // inside the thread itself.
      CPLPushErrorHandler(CPLQuietErrorHandler);
      for (int round = 0; round < 5; ++round) {
        // A failed open adds nothing and shows up in the totals: five rounds of five points give
        // 25 for each thread.
        if (GDALDatasetUniquePtr dataset = OpenVector(path)) {
          count += dataset->GetLayerByName("site_sym")->GetFeatureCount();
          read += ReadRest(*dataset->GetLayerByName("site_sym")).size();
        }
      }
      CPLPopErrorHandler();
    });
  }
  // All threads are joined before the totals are read, as only the join makes their writes visible
  // here.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(counts, std::vector<GIntBig>(4, 25));
  EXPECT_EQ(read, std::vector<size_t>(4, 25));
}

// Every layer of `dataset` is in the system of `epsg_code` (none for 0),
// with x the easting whatever the system's own axis order.
void ExpectSystem(GDALDataset& dataset, int epsg_code) {
  for (OGRLayer* layer : dataset.GetLayers()) {
    SCOPED_TRACE(layer->GetName());
    const OGRSpatialReference* srs = layer->GetSpatialRef();
    if (epsg_code == 0) {
      EXPECT_EQ(srs, nullptr);
      continue;
    }
    // A fatal check in a helper leaves only the helper; the calling test goes on with its next
    // case.
    ASSERT_NE(srs, nullptr);
    EXPECT_EQ(std::atoi(srs->GetAuthorityCode(nullptr)), epsg_code);
    const bool swapped = srs->EPSGTreatsAsNorthingEasting() || srs->EPSGTreatsAsLatLong();
    // The mapping names, for each data axis, the axis of the system it belongs to. Where the
    // system lists northing or latitude first, x belongs to its second axis, hence {2, 1}.
    const std::vector<int> easting_first = swapped ? std::vector{2, 1} : std::vector{1, 2};
    EXPECT_EQ(srs->GetDataAxisToSRSAxisMapping(), easting_first);
  }
}

TEST(SimaDriver, OpenOptionsChooseTheCoordinateSystem) {
  // The expected codes follow the zone number: with no DATUM or with JGD2011 it is 6669 + zone -
  // 1, so zone 9 gives 6677 and zone 19 gives 6687. For TOKYO, zone 9 gives 30169. The case of the
  // DATUM value does not matter, as jgd2000 shows.
  const struct {
    std::vector<std::string> options;
    int epsg_code;        // 0: none
    const char* failure;  // what the CE_Failure says, or null
  } cases[] = {
      {{}, 0, nullptr},
      {{"ZONE=9"}, 6677, nullptr},
      {{"ZONE=9", "DATUM=TOKYO"}, 30169, nullptr},
      {{"ZONE=1", "DATUM=jgd2000"}, 2443, nullptr},
      {{"ZONE=19", "DATUM=JGD2011"}, 6687, nullptr},
      {{"SRS=EPSG:2451"}, 2451, nullptr},
      {{"SRS=EPSG:4326"}, 0, "EPSG:4326 (WGS 84, 地理座標系) は平面直角座標の座標系ではありません"},
      {{"ZONE=20"}, 0, "ZONE は 1 から 19 の系の番号です: '20' ではありません"},
      {{"ZONE=IX"}, 0, "ZONE は 1 から 19 の系の番号です: 'IX' ではありません"},
      {{"ZONE=9", "DATUM=WGS84"},
       0,
       "DATUM は JGD2011、JGD2000 か TOKYO です: 'WGS84' ではありません"},
      {{"DATUM=TOKYO"}, 0, "DATUM には ZONE が必要です"},
      {{"ZONE=9", "SRS=EPSG:6677"}, 0, "ZONE と SRS は同時に指定できません"},
      {{"SRS=4326"}, 0, "SRS は EPSG:CODE の形です: '4326' ではありません"},
      {{"SRS=EPSG:999999"}, 0, "EPSG:999999 は PROJ の座標系データベースにありません"},
      // Of several faults, the first told: how the options go together,
      // then ZONE, then DATUM.
      {{"ZONE=IX", "SRS=EPSG:6677"}, 0, "ZONE と SRS は同時に指定できません"},
      {{"ZONE=20", "DATUM=WGS84"}, 0, "ZONE は 1 から 19 の系の番号です: '20' ではありません"},
  };
  TempFolder folder;
  const std::string path = folder.Path("site.sim");
  testing::WriteBytes(path, kSite);
  for (const auto& option : cases) {
    SCOPED_TRACE(::testing::PrintToString(option.options));
    CapturedErrors errors;
    GDALDatasetUniquePtr dataset = OpenVector(path, option.options);
    if (option.failure != nullptr) {
      EXPECT_EQ(dataset, nullptr);
      const std::vector<std::string> failures = errors.Messages(CE_Failure);
      ASSERT_FALSE(failures.empty());
      // Only the last failure is compared, so an error reported on the way to it does not break
      // the case.
      EXPECT_EQ(failures.back(), path + ": " + option.failure);
      continue;
    }
    ASSERT_NE(dataset, nullptr);
    ExpectSystem(*dataset, option.epsg_code);
  }
}

// Sets a GDAL configuration option for its lifetime, as QGIS's settings do.
class ScopedConfigOption {
 public:
  ScopedConfigOption(std::string name, const std::string& value) : name_(std::move(name)) {
    CPLSetConfigOption(name_.c_str(), value.c_str());
  }
  // A null value unsets the option. It does not bring back a value set earlier, so two objects for
  // one name must not be nested.
  ~ScopedConfigOption() { CPLSetConfigOption(name_.c_str(), nullptr); }
  // A copy would unset the option when it ends, while the original still counts on it.
  ScopedConfigOption(const ScopedConfigOption&) = delete;
  ScopedConfigOption& operator=(const ScopedConfigOption&) = delete;

 private:
  std::string name_;
};

// A system set once, as a configuration option, or by the .prj that
// vastrel-convert wrote beside its input's name: open options win over
// configuration options, which win over the .prj.
TEST(SimaDriver, ConfigurationOptionsAndTheSidecarGiveTheSystem) {
  constexpr char kWgs84[] =
      "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,"
      "298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";
  enum class Sidecar { kNone, kZoneNine, kGeographic };
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> configuration;
    std::vector<std::string> options;
    Sidecar sidecar;
    int epsg_code;        // 0: none
    const char* warning;  // after "PATH: ", or null
  } cases[] = {
      {"SIMA_ZONE", {{"SIMA_ZONE", "9"}}, {}, Sidecar::kNone, 6677, nullptr},
      {"SIMA_ZONE and SIMA_DATUM",
       {{"SIMA_ZONE", "2"}, {"SIMA_DATUM", "TOKYO"}},
       {},
       Sidecar::kNone,
       30162,
       nullptr},
      {"SIMA_SRS", {{"SIMA_SRS", "EPSG:2451"}}, {}, Sidecar::kNone, 2451, nullptr},
      {"an open option over SIMA_ZONE",
       {{"SIMA_ZONE", "9"}},
       {"SRS=EPSG:2451"},
       Sidecar::kNone,
       2451,
       nullptr},
      {"the converter's .prj", {}, {}, Sidecar::kZoneNine, 6677, nullptr},
      {"SIMA_ZONE over the .prj", {{"SIMA_ZONE", "1"}}, {}, Sidecar::kZoneNine, 6669, nullptr},
      {"an open option over the .prj", {}, {"ZONE=3"}, Sidecar::kZoneNine, 6671, nullptr},
      {"a .prj of degrees",
       {},
       {},
       Sidecar::kGeographic,
       0,
       "site.prj は平面直角座標の座標系として読めないので使いません"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    const std::string path = folder.Path("site.sim");
    testing::WriteBytes(path, "A01,1,P,1,2,3\r\n");
    if (c.sidecar == Sidecar::kZoneNine) {
      // The real converter writes the .prj, so the case follows whatever text it produces. It
      // reads the .sim, which therefore has to be written first.
      const testing::CommandResult converted =
          testing::RunCommand(std::string(VASTREL_CONVERT_BINARY) + " --zone 9 " + path + " " +
                              folder.Path("site.shp"));
      ASSERT_EQ(converted.exit_code, 0) << converted.err;
    } else if (c.sidecar == Sidecar::kGeographic) {
      testing::WriteBytes(folder.Path("site.prj"), kWgs84);
    }
    // Pointers are used because the options can be neither copied nor moved. The vector ends with
    // each round, which unsets its options before the next case starts.
    std::vector<std::unique_ptr<ScopedConfigOption>> configured;
    for (const auto& [name, value] : c.configuration) {
      configured.push_back(std::make_unique<ScopedConfigOption>(name, value));
    }
    CapturedErrors errors;
    GDALDatasetUniquePtr dataset = OpenVector(path, c.options);
    ASSERT_NE(dataset, nullptr);
    // The warning text begins with the name of the .prj, so passing it through folder.Path puts
    // the folder in front of that name. Cases without a warning must give an empty list.
    EXPECT_EQ(errors.Messages(CE_Warning),
              c.warning ? std::vector<std::string>{path + ": " + folder.Path(c.warning)}
                        : std::vector<std::string>{});
    ExpectSystem(*dataset, c.epsg_code);
  }
  // Declared after the loop so that the cases above run without it; it lasts to the end of the
  // test. Names kept as raw bytes must not be announced as UTF-8.
  ScopedConfigOption raw("SIMA_ENCODING", "RAW");
  TempFolder folder;
  testing::WriteBytes(folder.Path("site.sim"), kSite);
  GDALDatasetUniquePtr dataset = OpenVector(folder.Path("site.sim"));
  ASSERT_NE(dataset, nullptr);
  EXPECT_FALSE(dataset->GetLayerByName("site_sym")->TestCapability(OLCStringsAsUTF8));
}

// A spatial filter gives what filtering every feature gives, whether the
// layer skips a lot, a block of points, or nothing.
TEST(SimaDriver, SpatialFilterGivesWhatFilteringEveryFeatureGives) {
  TempFolder folder;
  testing::WriteBytes(folder.Path("site.sim"), InterleavedSite());
  GDALDatasetUniquePtr dataset = OpenVector(folder.Path("site.sim"));
  ASSERT_NE(dataset, nullptr);
  struct Area {
    double MinX, MaxX, MinY, MaxY;
  };
  // The second area shows why a lot cannot be judged by its vertices. The line of lot 77 ends at
  // (2, 77), outside the rectangle, but passes (1.5, 57.75) inside it and must be found. The third
  // area is a single position, and the fourth touches nothing.
  const Area areas[] = {{-100, 100, -100, 100},
                        {1.5, 2.5, 30, 60},
                        {0, 0, 0, 0},
                        {500, 600, 500, 600},
                        {9, 11, -1, 11}};
  for (OGRLayer* layer : dataset->GetLayers()) {
    EXPECT_TRUE(layer->TestCapability(OLCFastSpatialFilter));
    // The reference list must come from an unfiltered reading of the layer, from its first
    // feature.
    layer->SetSpatialFilter(nullptr);
    layer->ResetReading();
    std::vector<OGRFeatureUniquePtr> all;
    while (OGRFeatureUniquePtr feature{layer->GetNextFeature()}) all.push_back(std::move(feature));
    for (const Area& area : areas) {
      SCOPED_TRACE(std::string(layer->GetName()) + " " + std::to_string(area.MinX) + " " +
                   std::to_string(area.MaxX) + " " + std::to_string(area.MinY) + " " +
                   std::to_string(area.MaxY));
      OGRPolygon rectangle;
      OGRLinearRing ring;
      ring.addPoint(area.MinX, area.MinY);
      ring.addPoint(area.MaxX, area.MinY);
      ring.addPoint(area.MaxX, area.MaxY);
      ring.addPoint(area.MinX, area.MaxY);
      // The ring ends on its first corner, since a polygon's ring has to be closed for Intersects
      // to treat it properly.
      ring.addPoint(area.MinX, area.MinY);
      rectangle.addRing(&ring);
      std::vector<GIntBig> expected;
      for (const OGRFeatureUniquePtr& feature : all) {
        const OGRGeometry* geometry = feature->GetGeometryRef();
        // A feature without geometry never passes a spatial filter, so the lot without vertices is
        // expected in none of the areas.
        if (geometry != nullptr && geometry->Intersects(&rectangle)) {
          expected.push_back(feature->GetFID());
        }
      }
      layer->SetSpatialFilterRect(area.MinX, area.MinY, area.MaxX, area.MaxY);
      layer->ResetReading();
      std::vector<GIntBig> filtered;
      while (OGRFeatureUniquePtr feature{layer->GetNextFeature()}) {
        filtered.push_back(feature->GetFID());
      }
      EXPECT_EQ(filtered, expected);
      // The count is taken after the filtered reading has reached its end and must still cover all
      // matches, not just those that remain.
      EXPECT_EQ(layer->GetFeatureCount(), static_cast<GIntBig>(expected.size()));
    }
    layer->SetSpatialFilter(nullptr);
  }
}

TEST(SimaDriver, NamesAreDecodedFromTheFilesEncodingOrKeptAsBytes) {
  // The literal with the byte order mark is split before A01 because that A would otherwise be
  // read as part of the last hex escape.
  const struct {
    const char* what;
    std::string sima;
    std::vector<std::string> options;
    const char* name;  // as the layer gives it
    bool utf8;         // as the layer declares it
  } cases[] = {
      {"Shift_JIS", "A01,1," KITA_ICHI ",1,2,3\r\n", {}, "北一", true},
      {"UTF-8, guessed", "A01,1,北一,1,2,3\r\n", {}, "北一", true},
      {"UTF-8 with its mark",
       "\xEF\xBB\xBF"
       "A01,1,北一,1,2,3\r\n",
       {"ENCODING=AUTO"},
       "北一",
       true},
      {"EUC-JP, named", "A01,1,\xCB\xCC\xB0\xEC,1,2,3\r\n", {"ENCODING=EUC-JP"}, "北一", true},
      {"the file's bytes", "A01,1," KITA_ICHI ",1,2,3\r\n", {"ENCODING=RAW"}, KITA_ICHI, false},
      {"the file's bytes, as before RAW",
       "A01,1," KITA_ICHI ",1,2,3\r\n",
       {"ENCODING="},
       KITA_ICHI,
       false},
  };
  TempFolder folder;
  const std::string path = folder.Path("site.sim");
  for (const auto& file : cases) {
    SCOPED_TRACE(file.what);
    testing::WriteBytes(path, file.sima);
    GDALDatasetUniquePtr dataset = OpenVector(path, file.options);
    ASSERT_NE(dataset, nullptr);
    OGRLayer* points = dataset->GetLayerByName("site_sym");
    EXPECT_EQ(points->TestCapability(OLCStringsAsUTF8), file.utf8);
    OGRFeatureUniquePtr point{points->GetFeature(1)};
    ASSERT_NE(point, nullptr);
    // Field 1 is the second column, the point's name; GDAL counts fields from 0.
    EXPECT_STREQ(point->GetFieldAsString(1), file.name);
  }

  CapturedErrors errors;
  // The file from the last case is still in place and readable, so the refusal can come only from
  // the value of the option.
  EXPECT_EQ(OpenVector(path, {"ENCODING=LATIN1"}), nullptr);
  EXPECT_EQ(
      errors.Messages(CE_Failure),
      std::vector<std::string>{
          path +
          ": ENCODING は AUTO、SHIFT_JIS、UTF-8、EUC-JP か RAW です: 'LATIN1' ではありません"});
}

TEST(SimaDriver, RefusesToUpdateOrCreate) {
  TempFolder folder;
  const std::string path = folder.Path("site.sim");
  testing::WriteBytes(path, kSite);
  {
    // Refused quietly: QGIS asks for update first on every open.
    CapturedErrors errors;
    // Naming the driver keeps others from trying the file, so a report captured here could not
    // come from them.
    EXPECT_EQ(OpenVector(path, {}, "SIMA", /*update=*/true), nullptr);
    EXPECT_TRUE(errors.reports.empty());
  }
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("SIMA");
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(driver->GetMetadataItem(GDAL_DCAP_CREATE), nullptr);
  CapturedErrors errors;
  // Unlike the update above, an attempt to create must be explained: null together with exactly
  // one failure.
  EXPECT_EQ(driver->Create(folder.Path("new.sim").c_str(), 0, 0, 0, GDT_Unknown, nullptr), nullptr);
  EXPECT_EQ(errors.Messages(CE_Failure).size(), 1u);

  GDALDatasetUniquePtr dataset = OpenVector(path);
  ASSERT_NE(dataset, nullptr);
  OGRLayer* points = dataset->GetLayerByName("site_sym");
  OGRFeature feature(points->GetLayerDefn());
  // The two calls must fail and may report why; the quiet handler keeps those messages out of the
  // test's output, as their wording is not checked.
  CPLPushErrorHandler(CPLQuietErrorHandler);
  EXPECT_NE(points->CreateFeature(&feature), OGRERR_NONE);
  EXPECT_EQ(dataset->CreateLayer("more"), nullptr);
  CPLPopErrorHandler();
  // The refused feature must not have entered the layer's count.
  EXPECT_EQ(points->GetFeatureCount(), 5);
}

TEST(SimaDriver, DescribesItselfToGdalsPrograms) {
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("SIMA");
  ASSERT_NE(driver, nullptr);
  EXPECT_STREQ(driver->GetMetadataItem(GDAL_DCAP_VECTOR), "YES");
  EXPECT_STREQ(driver->GetMetadataItem(GDAL_DCAP_VIRTUALIO), "YES");
  EXPECT_STREQ(driver->GetMetadataItem(GDAL_DMD_EXTENSIONS), "sim");
  EXPECT_STREQ(driver->GetMetadataItem(GDAL_DMD_LONGNAME),
               "SIMA survey data (Japanese surveying instruments' common format)");
  // Three layers: QGIS's browser shows them, and asks which to add.
  EXPECT_STREQ(driver->GetMetadataItem(GDAL_DCAP_MULTIPLE_VECTOR_LAYERS), "YES");
  // QGIS puts gdal.org before a help topic: none rather than a dead link.
  EXPECT_EQ(driver->GetMetadataItem(GDAL_DMD_HELPTOPIC), nullptr);
  // The option list is well-formed XML naming the four options.
  CPLXMLTreeCloser options(CPLParseXMLString(driver->GetMetadataItem(GDAL_DMD_OPENOPTIONLIST)));
  ASSERT_NE(options.get(), nullptr);
  std::vector<std::string> names;
  // The loop takes every child of the root. An attribute on the root would be a child node too and
  // add an empty name, so the comparison also requires that there is none.
  for (const CPLXMLNode* node = options->psChild; node != nullptr; node = node->psNext) {
    names.push_back(CPLGetXMLValue(node, "name", ""));
  }
  const std::vector<std::string> expected = {"ZONE", "DATUM", "SRS", "ENCODING"};
  EXPECT_EQ(names, expected);
  // QGIS offers a list for a string-select.
  const CPLXMLNode* encoding = CPLSearchXMLNode(options.get(), "=Option");
  // The search above gives the first Option, and from there the siblings are walked until the name
  // fits. If none does, the pointer ends as null and the check below stops the test.
  while (encoding != nullptr && !EQUAL(CPLGetXMLValue(encoding, "name", ""), "ENCODING")) {
    encoding = encoding->psNext;
  }
  ASSERT_NE(encoding, nullptr);
  EXPECT_STREQ(CPLGetXMLValue(encoding, "type", ""), "string-select");
  std::vector<std::string> values;
  for (const CPLXMLNode* node = encoding->psChild; node != nullptr; node = node->psNext) {
    // The attributes of an option are child nodes like its Value elements, so the node type has to
    // be checked along with the name.
    if (node->eType == CXT_Element && EQUAL(node->pszValue, "Value")) {
      values.push_back(CPLGetXMLValue(node, nullptr, ""));
    }
  }
  EXPECT_EQ(values, (std::vector<std::string>{"AUTO", "SHIFT_JIS", "UTF-8", "EUC-JP", "RAW"}));
}

}  // namespace
}  // namespace vastrel
