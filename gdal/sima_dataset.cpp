#include "gdal/sima_dataset.h"

#include <cpl_string.h>
#include <ogr_spatialref.h>

#include <stdexcept>

#include "engine/layer_schema.h"
#include "engine/messages.h"
#include "gdal/feature_source.h"
#include "gdal/gdal_errors.h"

namespace vastrel::ogr_sima {
namespace {

// The system of NAME.prj beside the file NAME.sim (or NAME.PRJ), as GDAL's
// CSV driver takes its sidecar files: null when there is none. A .prj that
// does not read, or holds no system of plane coordinates, is passed over
// with a warning.
OGRSpatialReference* SidecarSystem(const std::string& name) {
  for (const char* extension : {"prj", "PRJ"}) {
    const std::string path = CPLResetExtension(name.c_str(), extension);
    VSIStatBufL status;
    if (VSIStatL(path.c_str(), &status) != 0 || VSI_ISDIR(status.st_mode)) continue;
    char** lines = CSLLoad(path.c_str());
    auto srs = std::make_unique<OGRSpatialReference>();
    const bool read = lines != nullptr && srs->importFromESRI(lines) == OGRERR_NONE;
    CSLDestroy(lines);
    if (!read || !srs->IsProjected()) {
      CPLError(CE_Warning, CPLE_AppDefined, "%s: %s", name.c_str(),
               MessageText(Message::kSidecarNotPlane, {path}).c_str());
      return nullptr;
    }
    // Known by its EPSG code where PROJ's database holds it.
    if (OGRSpatialReference* known = srs->FindBestMatch(90)) srs.reset(known);
    return srs.release();
  }
  return nullptr;
}

}  // namespace

int IdentifySima(GDALOpenInfo* info) {
  return info->fpL != nullptr && EQUAL(CPLGetExtension(info->pszFilename), "sim");
}

GDALDataset* OpenSima(GDALOpenInfo* info) {
  // A read-only driver has no dataset for update; GDAL's callers (QGIS
  // among them) try update first and then read, and need no error for it.
  if (!IdentifySima(info) || info->eAccess == GA_Update) return nullptr;
  const char* name = info->pszFilename;
  try {
    return new SimaDataset(name, ReadOpenOptions(info->papszOpenOptions));
  } catch (...) {
    ReportCurrentException(name);
    return nullptr;
  }
}

SimaDataset::SimaDataset(const std::string& name, const OpenSettings& settings) {
  SetDescription(name.c_str());
  if (settings.epsg_code) {
    srs_.reset(new OGRSpatialReference());
    if (srs_->importFromEPSG(*settings.epsg_code) != OGRERR_NONE) {
      throw std::runtime_error(
          MessageText(Message::kUnknownEpsgCode, {"EPSG:" + std::to_string(*settings.epsg_code)}));
    }
  } else {
    srs_.reset(SidecarSystem(name));
  }
  // Coordinates read as x = easting, y = northing, whatever the system's
  // own axis order.
  if (srs_) srs_->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  source_ = std::make_unique<FeatureSource>(name, settings.encoding);
  const std::vector<std::string>& warnings = source_->Warnings();
  for (const std::string& warning : warnings) {
    CPLError(CE_Warning, CPLE_AppDefined, "%s: %s", name.c_str(), warning.c_str());
  }
  // The layers bear the names vastrel-convert gives the files of the output
  // named after the input.
  const std::string base = CPLGetBasename(name.c_str());
  const bool decode = settings.decode_names;
  OGRSpatialReference* srs = srs_.get();
  FeatureSource& source = *source_;
  layers_.push_back(std::make_unique<LotLayer>(base + kPolygonLayerSuffix, source, Layer::kPolygons,
                                               srs, decode));
  layers_.push_back(std::make_unique<LotLayer>(base + kPolylineLayerSuffix, source,
                                               Layer::kPolylines, srs, decode));
  layers_.push_back(std::make_unique<PointLayer>(base + kPointLayerSuffix, source, srs, decode));
  // The warnings stay readable where GDAL's programs and QGIS's layer
  // information show metadata: the dataset's and each layer's.
  PublishWarnings(*this, source);
  for (const std::unique_ptr<SimaLayer>& layer : layers_) PublishWarnings(*layer, source);
}

OGRLayer* SimaDataset::GetLayer(int index) {
  if (index < 0 || index >= GetLayerCount()) return nullptr;
  return layers_[index].get();
}

int SimaDataset::TestCapability(const char* capability) {
  return EQUAL(capability, ODsCZGeometries);
}

void PublishWarnings(GDALMajorObject& object, const FeatureSource& source) {
  const std::vector<std::string>& warnings = source.Warnings();
  object.SetMetadataItem(kWarningCountItem, std::to_string(source.WarningCount()).c_str());
  for (size_t i = 0; i < warnings.size(); ++i) {
    object.SetMetadataItem(("WARNING_" + std::to_string(i + 1)).c_str(), warnings[i].c_str(),
                           kWarningsDomain);
  }
}

}  // namespace vastrel::ogr_sima
