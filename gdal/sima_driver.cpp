// The plugin's entry point. GDAL loads ogr_SIMA.so from its plugin folder
// (or GDAL_DRIVER_PATH) and calls RegisterOGRSIMA, the one symbol the
// library exports.
#include <gdal_priv.h>

#include <memory>

#include "gdal/gdal_errors.h"
#include "gdal/open_options.h"
#include "gdal/sima_dataset.h"

extern "C" __attribute__((visibility("default"))) void RegisterOGRSIMA() {
  using namespace vastrel::ogr_sima;
  // A GDAL library whose version does not match the headers this was built with leaves the driver
  // unregistered.
  if (!GDAL_CHECK_VERSION("SIMA driver")) return;
  // A name already taken ends the call, so calling this function twice does not register a second
  // driver.
  if (GDALGetDriverByName("SIMA") != nullptr) return;

  try {
    auto driver = std::make_unique<GDALDriver>();
    driver->SetDescription("SIMA");
    driver->SetMetadataItem(GDAL_DCAP_VECTOR, "YES");
    driver->SetMetadataItem(GDAL_DMD_LONGNAME,
                            "SIMA survey data (Japanese surveying instruments' common format)");
    driver->SetMetadataItem(GDAL_DMD_EXTENSIONS, "sim");
    driver->SetMetadataItem(GDAL_DMD_OPENOPTIONLIST, kOpenOptionList);
    driver->SetMetadataItem(GDAL_DCAP_VIRTUALIO, "YES");
    driver->SetMetadataItem(GDAL_DCAP_Z_GEOMETRIES, "YES");
    driver->SetMetadataItem(GDAL_DCAP_MULTIPLE_VECTOR_LAYERS, "YES");
    driver->pfnIdentify = IdentifySima;
    driver->pfnOpen = OpenSima;
    // The driver manager owns the driver from here on, hence release(); an exception before this
    // line frees the half-built driver through the unique_ptr.
    GetGDALDriverManager()->RegisterDriver(driver.release());
  } catch (...) {
    // Nothing may be thrown through a C entry point, so a failure becomes a report.
    ReportCurrentException("SIMA driver");
  }
}
