/*
 * Turns the exception in flight into one CPLError chosen by its type, so a caller needs a single
 * catch (...).
 */
#include "gdal/gdal_errors.h"

#include <cpl_error.h>

#include <exception>
#include <new>

#include "engine/messages.h"

namespace vastrel::ogr_sima {

void ReportCurrentException(const char* context) {
  try {
    // Rethrown to recover its type; with no exception in flight this would end the program.
    throw;
  } catch (const std::bad_alloc&) {
    CPLError(CE_Failure, CPLE_OutOfMemory, "%s: %s", context,
             MessageText(Message::kOutOfMemory).c_str());
  } catch (const std::exception& exception) {
    CPLError(CE_Failure, CPLE_AppDefined, "%s: %s", context, exception.what());
  } catch (...) {
    CPLError(CE_Failure, CPLE_AppDefined, "%s: %s", context,
             MessageText(Message::kUnknownFailure).c_str());
  }
}

}  // namespace vastrel::ogr_sima
