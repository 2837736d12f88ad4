// Helpers for the tests of the GDAL driver, which reach it as every GDAL
// program does: gdal_test_main.cpp points GDAL_DRIVER_PATH at the folder of
// the built ogr_SIMA.so alone and registers all drivers.
#pragma once

#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <string>
#include <vector>

namespace vastrel::testing {

// Opens `path` as a vector dataset with the drivers GDAL picks, or with
// `driver` alone; null when it does not open.
GDALDatasetUniquePtr OpenVector(const std::string& path,
                                const std::vector<std::string>& options = {},
                                const char* driver = nullptr, bool update = false);

// A feature as text: its fields as GetFieldAsString gives them, without
// leading blanks, then its geometry as ISO WKT without M values ("null" for
// none), separated by " | ".
std::string Describe(const OGRFeature& feature);

// The features of `layer` from where its reading stands, described.
std::vector<std::string> ReadRest(OGRLayer& layer);

// Collects the errors and warnings CPLError reports while it lives.
class CapturedErrors {
 public:
  CapturedErrors();
  ~CapturedErrors();
  CapturedErrors(const CapturedErrors&) = delete;
  CapturedErrors& operator=(const CapturedErrors&) = delete;

  struct Report {
    CPLErr level;
    std::string message;
  };
  std::vector<Report> reports;

  // The messages of the reports of `level`.
  std::vector<std::string> Messages(CPLErr level) const;
};

}  // namespace vastrel::testing
