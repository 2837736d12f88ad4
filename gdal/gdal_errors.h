// No C++ exception may cross into GDAL, which is called from C and from
// other languages: every entry point of the driver catches what it calls
// and reports it with CPLError.
#pragma once

namespace vastrel::ogr_sima {

// Reports the exception being handled as CE_Failure, "<context>: <what>".
// Call it only inside a catch block.
void ReportCurrentException(const char* context);

}  // namespace vastrel::ogr_sima
