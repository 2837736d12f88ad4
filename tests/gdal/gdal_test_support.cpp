/*
 * Opens datasets, turns features into comparable text and records what GDAL reports. ReadRest
 * drains a layer through Describe, so a test can compare a whole layer with a list of strings.
 */
#include "tests/gdal/gdal_test_support.h"

#include <memory>

namespace vastrel::testing {
namespace {

// GDAL hands back the pointer that was pushed with this handler, here the CapturedErrors object.
void CPL_STDCALL Collect(CPLErr level, CPLErrorNum, const char* message) {
  static_cast<CapturedErrors*>(CPLGetErrorHandlerUserData())->reports.push_back({level, message});
}

std::string WithoutLeadingBlanks(const char* text) {
  std::string result = text;
  // Text of blanks alone gives npos, and erasing npos characters empties the string.
  result.erase(0, result.find_first_not_of(' '));
  return result;
}

}  // namespace

GDALDatasetUniquePtr OpenVector(const std::string& path, const std::vector<std::string>& options,
                                const char* driver, bool update) {
  CPLStringList open_options;
  for (const std::string& option : options) open_options.AddString(option.c_str());
  // GDAL expects a list of names that ends in null.
  const char* const drivers[] = {driver, nullptr};
  return GDALDatasetUniquePtr(
      GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | (update ? GDAL_OF_UPDATE : GDAL_OF_READONLY),
                        driver != nullptr ? drivers : nullptr, open_options.List()));
}

std::string Describe(const OGRFeature& feature) {
  std::string text;
  for (int field = 0; field < feature.GetFieldCount(); ++field) {
    text += WithoutLeadingBlanks(feature.GetFieldAsString(field)) + " | ";
  }
  const OGRGeometry* geometry = feature.GetGeometryRef();
  if (geometry == nullptr) return text + "null";
  // The feature is const and dropping M changes a geometry, so a copy is changed.
  std::unique_ptr<OGRGeometry> copy(geometry->clone());
  copy->setMeasured(FALSE);
  OGRWktOptions options;
  options.variant = wkbVariantIso;
  return text + copy->exportToWkt(options, nullptr);
}

std::vector<std::string> ReadRest(OGRLayer& layer) {
  std::vector<std::string> features;
  while (OGRFeatureUniquePtr feature{layer.GetNextFeature()}) {
    features.push_back(Describe(*feature));
  }
  return features;
}

// GDAL keeps this object's address, and handlers form a stack: nested objects must end in reverse
// order.
CapturedErrors::CapturedErrors() { CPLPushErrorHandlerEx(Collect, this); }
CapturedErrors::~CapturedErrors() { CPLPopErrorHandler(); }

std::vector<std::string> CapturedErrors::Messages(CPLErr level) const {
  std::vector<std::string> messages;
  for (const Report& report : reports) {
    if (report.level == level) messages.push_back(report.message);
  }
  return messages;
}

}  // namespace vastrel::testing
