#include "gdal/sima_dataset.h"

#include <cpl_string.h>
#include <ogr_spatialref.h>

#include <cstring>
#include <stdexcept>

#include "gdal/feature_source.h"
#include "gdal/gdal_errors.h"

namespace vastrel::ogr_sima {
namespace {

bool IsUpper(GByte byte) { return byte >= 'A' && byte <= 'Z'; }
bool IsDigit(GByte byte) { return byte >= '0' && byte <= '9'; }

}  // namespace

int IdentifySima(GDALOpenInfo* info) {
  if (info->fpL == nullptr || !EQUAL(CPLGetExtension(info->pszFilename), "sim")) return FALSE;
  const GByte* header = info->pabyHeader;
  int size = info->nHeaderBytes;
  if (size >= 3 && std::memcmp(header, "\xEF\xBB\xBF", 3) == 0) {
    header += 3;
    size -= 3;
  }
  return size >= 4 && IsUpper(header[0]) && IsDigit(header[1]) && IsDigit(header[2]) &&
         header[3] == ',';
}

GDALDataset* OpenSima(GDALOpenInfo* info) {
  if (!IdentifySima(info)) return nullptr;
  const char* name = info->pszFilename;
  if (info->eAccess == GA_Update) {
    CPLError(CE_Failure, CPLE_NotSupported,
             "%s: the SIMA driver reads SIMA files; it cannot update them", name);
    return nullptr;
  }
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
    // Coordinates read as x = easting, y = northing, whatever the system's
    // own axis order.
    srs_->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    if (srs_->importFromEPSG(*settings.epsg_code) != OGRERR_NONE) {
      throw std::runtime_error("EPSG:" + std::to_string(*settings.epsg_code) +
                               " is no coordinate system that PROJ knows");
    }
  }
  source_ = std::make_unique<FeatureSource>(name, settings.encoding);
  for (const std::string& warning : source_->Warnings()) {
    CPLError(CE_Warning, CPLE_AppDefined, "%s: %s", name.c_str(), warning.c_str());
  }
  // The layers bear the names vastrel-convert gives the files of the output
  // named after the input.
  const std::string base = CPLGetBasename(name.c_str());
  const bool decode = settings.decode_names;
  OGRSpatialReference* srs = srs_.get();
  FeatureSource& source = *source_;
  layers_.push_back(std::make_unique<LotLayer>(base, source, Layer::kPolygons, srs, decode));
  layers_.push_back(
      std::make_unique<LotLayer>(base + "_lin", source, Layer::kPolylines, srs, decode));
  layers_.push_back(std::make_unique<PointLayer>(base + "_sym", source, srs, decode));
}

OGRLayer* SimaDataset::GetLayer(int index) {
  if (index < 0 || index >= GetLayerCount()) return nullptr;
  return layers_[index].get();
}

int SimaDataset::TestCapability(const char* capability) {
  return EQUAL(capability, ODsCZGeometries);
}

}  // namespace vastrel::ogr_sima
