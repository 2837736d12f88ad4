// The tests of the GDAL driver find GDAL's drivers as any GDAL program does,
// with the plugin folder of the build in place of the system's.
#include <cpl_conv.h>
#include <gdal.h>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  CPLSetConfigOption("GDAL_DRIVER_PATH", VASTREL_GDAL_PLUGIN_FOLDER);
  GDALAllRegister();
  const int result = RUN_ALL_TESTS();
  GDALDestroyDriverManager();
  return result;
}
