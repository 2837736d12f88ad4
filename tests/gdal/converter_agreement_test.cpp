// The driver and vastrel-convert read a file alike: the converter's
// shapefiles, the driver's layers and the driver's layers written to
// shapefiles by ogr2ogr (GDAL's GDALVectorTranslate) hold the same
// geometries and values, and a GeoPackage written with ZONE=9 lands where
// the converter's layers with --zone 9 do.
#include <gdal_utils.h>
#include <gtest/gtest.h>
#include <ogr_spatialref.h>

#include <memory>
#include <string>
#include <vector>

#include "testing/command.h"
#include "testing/scratch_files.h"
#include "tests/gdal/gdal_test_support.h"

namespace vastrel {
namespace {

using testing::OpenVector;
using testing::ReadRest;
using testing::TempFolder;

constexpr const char* kLayers[] = {"site", "site_lin", "site_sym"};

// Lots in both orientations, of types 1, 0, -1 and 2, a lot written twice, a
// vertex before the first lot's start and a lot ended there, a vertex after
// a lot's end (of a polyline and of a closed ring), Shift_JIS names and plane coordinates of zone
// IX.
constexpr char kSurvey[] =
    "G00,01,survey\r\n"
    "A01,1,\x96\x6B\x88\xEA,-35210.125,12450.5,21.25\r\n"
    "A01,2,\x93\xEC,-35230.75,12450.5,20.5\r\n"
    "A01,3,P3,-35230.75,12480.25,19.75\r\n"
    "A01,4,P4,-35210.125,12480.25,12.345\r\n"
    "B01,4\r\nD99\r\n"
    "D00,101,\x89\xE6\x92\x6E\x88\xEA,1\r\nB01,1\r\nB01,2\r\nB01,3\r\nB01,4\r\nD99\r\n"
    "D00,102,CW,1\r\nB01,1\r\nB01,4\r\nB01,3\r\nB01,2\r\nB01,1\r\nD99\r\nD99\r\n"
    "D00,103,open,0\r\nB01,2\r\nB01,3\r\nD99\r\nB01,4\r\nD99\r\n"
    "D00,104,back,-1\r\nB01,3\r\nB01,1\r\nD99\r\n"
    "D00,105,late,2\r\nB01,5\r\nB01,1\r\nD99\r\n"
    "D00,106,again,1\r\nB01,1\r\nB01,2\r\nB01,3\r\nD99\r\nB01,4\r\nD99\r\n"
    "A01,5,P5,-35220,12460.375,0\r\n";

// The features of `layer`, described; the points without their Z column,
// which holds centimetres in the converter's table and the whole height
// through the driver (compared on its own below).
std::vector<std::string> LayerFeatures(GDALDataset& dataset, const char* layer) {
  OGRLayer* found = dataset.GetLayerByName(layer);
  if (found == nullptr) {
    ADD_FAILURE() << "no layer " << layer;
    return {};
  }
  const int z_column = found->GetLayerDefn()->GetFieldIndex("Z");
  std::vector<std::string> features;
  while (OGRFeatureUniquePtr feature{found->GetNextFeature()}) {
    if (z_column >= 0) feature->UnsetField(z_column);
    features.push_back(testing::Describe(*feature));
  }
  return features;
}

// The Z column of every point of the layer named site_sym, as text.
std::vector<std::string> ZColumn(GDALDataset& dataset) {
  OGRLayer* points = dataset.GetLayerByName("site_sym");
  std::vector<std::string> column;
  if (points == nullptr) return column;
  while (OGRFeatureUniquePtr feature{points->GetNextFeature()}) {
    column.push_back(feature->GetFieldAsString("Z"));
  }
  return column;
}

// vastrel-convert `arguments` INPUT OUTPUT; fails the test when it fails.
void Convert(const std::string& arguments, const std::string& input, const std::string& output) {
  const testing::CommandResult result = testing::RunCommand(
      std::string(VASTREL_CONVERT_BINARY) + " " + arguments + " " + input + " " + output);
  ASSERT_EQ(result.exit_code, 0) << result.err;
}

// ogr2ogr `arguments` DESTINATION SOURCE, the source opened with `options`.
void Translate(const std::vector<std::string>& arguments, const std::string& destination,
               const std::string& source, const std::vector<std::string>& options = {}) {
  GDALDatasetUniquePtr input = OpenVector(source, options);
  ASSERT_NE(input, nullptr);
  CPLStringList argv;
  for (const std::string& argument : arguments) argv.AddString(argument.c_str());
  std::unique_ptr<GDALVectorTranslateOptions, void (*)(GDALVectorTranslateOptions*)> translate(
      GDALVectorTranslateOptionsNew(argv.List(), nullptr), GDALVectorTranslateOptionsFree);
  ASSERT_NE(translate, nullptr);
  GDALDatasetH handle = GDALDataset::ToHandle(input.get());
  int usage_error = FALSE;
  GDALDatasetH output =
      GDALVectorTranslate(destination.c_str(), nullptr, 1, &handle, translate.get(), &usage_error);
  ASSERT_NE(output, nullptr);
  GDALClose(output);
}

TEST(ConverterAgreement, DriverAndOgr2ogrGiveTheConvertersGeometriesAndValues) {
  TempFolder folder;
  const std::string input = folder.Path("site.sim");
  testing::WriteBytes(input, kSurvey);
  std::filesystem::create_directory(folder.Path("converted"));
  Convert("", input, folder.Path("converted/site.shp"));
  Translate({"-f", "ESRI Shapefile", "-lco", "ENCODING=CP932"}, folder.Path("translated"), input);

  GDALDatasetUniquePtr driver = OpenVector(input);
  ASSERT_NE(driver, nullptr);
  for (const char* layer : kLayers) {
    SCOPED_TRACE(layer);
    GDALDatasetUniquePtr converted =
        OpenVector(folder.Path("converted/") + layer + ".shp", {}, "ESRI Shapefile");
    GDALDatasetUniquePtr translated =
        OpenVector(folder.Path("translated/") + layer + ".shp", {}, "ESRI Shapefile");
    ASSERT_NE(converted, nullptr);
    ASSERT_NE(translated, nullptr);
    const std::vector<std::string> expected = LayerFeatures(*converted, layer);
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(LayerFeatures(*driver, layer), expected);
    EXPECT_EQ(LayerFeatures(*translated, layer), expected);
    // The same column names, byte for byte, so one style serves both.
    EXPECT_EQ(translated->GetLayer(0)->GetLayerDefn()->GetFieldCount(),
              converted->GetLayer(0)->GetLayerDefn()->GetFieldCount());
    for (int i = 0; i < converted->GetLayer(0)->GetLayerDefn()->GetFieldCount(); ++i) {
      EXPECT_STREQ(translated->GetLayer(0)->GetLayerDefn()->GetFieldDefn(i)->GetNameRef(),
                   converted->GetLayer(0)->GetLayerDefn()->GetFieldDefn(i)->GetNameRef());
    }
  }
}

// The driver's Z column keeps the whole height, as its geometry does; the
// converter's holds it to the centimetre.
TEST(ConverterAgreement, TheDriversZColumnKeepsTheWholeHeight) {
  TempFolder folder;
  const std::string input = folder.Path("site.sim");
  testing::WriteBytes(input, kSurvey);
  Convert("", input, folder.Path("site.shp"));
  GDALDatasetUniquePtr driver = OpenVector(input);
  GDALDatasetUniquePtr converted = OpenVector(folder.Path("site_sym.shp"), {}, "ESRI Shapefile");
  ASSERT_NE(driver, nullptr);
  ASSERT_NE(converted, nullptr);
  const std::vector<std::string> whole = {"21.250", "20.500", "19.750", "12.345", "0.000"};
  const std::vector<std::string> centimetres = {"21.25", "20.50", "19.75", "12.35", "0.00"};
  EXPECT_EQ(ZColumn(*driver), whole);
  EXPECT_EQ(ZColumn(*converted), centimetres);
  OGRLayer* points = driver->GetLayerByName("site_sym");
  OGRLayer* shapes = converted->GetLayer(0);
  while (OGRFeatureUniquePtr point{points->GetNextFeature()}) {
    OGRFeatureUniquePtr shape{shapes->GetNextFeature()};
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(point->GetFieldAsDouble("Z"), shape->GetGeometryRef()->toPoint()->getZ());
  }
}

TEST(ConverterAgreement, AGeoPackageOfZoneNineLandsWhereTheConvertersLayersDo) {
  TempFolder folder;
  const std::string input = folder.Path("site.sim");
  testing::WriteBytes(input, kSurvey);
  Convert("--zone 9", input, folder.Path("site.shp"));
  Translate({"-f", "GPKG"}, folder.Path("site.gpkg"), input, {"ZONE=9"});

  GDALDatasetUniquePtr package = OpenVector(folder.Path("site.gpkg"), {}, "GPKG");
  GDALDatasetUniquePtr converted = OpenVector(folder.Path("site_sym.shp"), {}, "ESRI Shapefile");
  ASSERT_NE(package, nullptr);
  ASSERT_NE(converted, nullptr);
  ASSERT_EQ(package->GetLayerCount(), 3);
  for (OGRLayer* layer : package->GetLayers()) {
    ASSERT_NE(layer->GetSpatialRef(), nullptr) << layer->GetName();
    EXPECT_STREQ(layer->GetSpatialRef()->GetAuthorityCode(nullptr), "6677") << layer->GetName();
  }

  OGRSpatialReference wgs84;
  wgs84.importFromEPSG(4326);
  wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  auto in_degrees = [&](OGRLayer* layer) {
    std::unique_ptr<OGRCoordinateTransformation> transform(
        OGRCreateCoordinateTransformation(layer->GetSpatialRef(), &wgs84));
    std::vector<OGRPoint> points;
    while (OGRFeatureUniquePtr feature{layer->GetNextFeature()}) {
      OGRPoint point = *feature->GetGeometryRef()->toPoint();
      EXPECT_EQ(point.transform(transform.get()), OGRERR_NONE);
      points.push_back(point);
    }
    return points;
  };
  const std::vector<OGRPoint> expected = in_degrees(converted->GetLayer(0));
  const std::vector<OGRPoint> actual = in_degrees(package->GetLayerByName("site_sym"));
  ASSERT_EQ(actual.size(), expected.size());
  ASSERT_EQ(actual.size(), 5u);
  for (size_t i = 0; i < actual.size(); ++i) {
    // Around 139.97 degrees east, 35.68 north: zone IX's origin lies at
    // 139 50' E, 36 N.
    EXPECT_NEAR(actual[i].getX(), 139.97, 0.05);
    EXPECT_NEAR(actual[i].getY(), 35.68, 0.05);
    EXPECT_NEAR(actual[i].getX(), expected[i].getX(), 1e-9) << i;
    EXPECT_NEAR(actual[i].getY(), expected[i].getY(), 1e-9) << i;
    EXPECT_DOUBLE_EQ(actual[i].getZ(), expected[i].getZ()) << i;
  }
}

}  // namespace
}  // namespace vastrel
