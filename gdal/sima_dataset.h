// An opened SIMA file: its three layers.
//
// Opening runs both of the engine's passes; a failure of the engine (a bad
// line, a read error, a file that is no SIMA) makes Open give nothing after
// a CE_Failure naming the file and the line, and every warning of a read
// that succeeded becomes a CE_Warning and metadata. The coordinate system
// comes from the options (open_options.h), else from NAME.prj beside
// NAME.sim. The dataset holds the feature source for as long as it lives;
// its layers read their features from there. Read-only.
#pragma once

#include <gdal_priv.h>

#include <memory>
#include <string>
#include <vector>

#include "gdal/feature_source.h"
#include "gdal/open_options.h"
#include "gdal/sima_layer.h"

namespace vastrel::ogr_sima {

// The driver's Identify: a file whose name ends in .sim (any case). Open
// then either reads it or fails with the converter's reason.
int IdentifySima(GDALOpenInfo* info);

// The driver's Open; never lets an exception out. It gives no dataset for
// update, without an error: the driver only reads.
GDALDataset* OpenSima(GDALOpenInfo* info);

// Where the warnings of the read are kept: how many there were in the
// default domain, and each line of them as WARNING_1, WARNING_2, ... in
// kWarningsDomain.
inline constexpr char kWarningCountItem[] = "WARNING_COUNT";
inline constexpr char kWarningsDomain[] = "SIMA_WARNINGS";
void PublishWarnings(GDALMajorObject& object, const FeatureSource& source);

class SimaDataset final : public GDALDataset {
 public:
  // Raises SourceFailure, or std::runtime_error for an unknown EPSG code.
  SimaDataset(const std::string& name, const OpenSettings& settings);

  int GetLayerCount() override { return static_cast<int>(layers_.size()); }
  OGRLayer* GetLayer(int index) override;
  int TestCapability(const char* capability) override;

 private:
  struct ReleaseSrs {
    void operator()(OGRSpatialReference* srs) const { srs->Release(); }
  };

  std::unique_ptr<FeatureSource> source_;
  std::unique_ptr<OGRSpatialReference, ReleaseSrs> srs_;  // null without a system
  std::vector<std::unique_ptr<SimaLayer>> layers_;
};

}  // namespace vastrel::ogr_sima
