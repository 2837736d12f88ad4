#include "ui/core/convert_in_turn.h"

#include "engine/conversion_run.h"
#include "engine/files/interrupt_cleanup.h"
#include "engine/shapefile_output.h"

namespace vastrel {

size_t ConvertEach(const std::vector<FileToConvert>& files, std::optional<int> epsg_code,
                   const ConversionHost& host, const ConversionOptions& options,
                   BatchProgress& progress) {
  for (size_t index = 0; index < files.size(); ++index) {
    if (progress.StopRequested()) return index;
    try {
      progress.Starting(index);
      RunConversion(files[index].input, ShapefileOutput(files[index].output, epsg_code), host,
                    options);
    } catch (const std::exception& error) {
      progress.Failed(index, error);
      continue;
    }
    if (const int interrupt = TakeDeferredInterrupt()) RaiseDeferredInterrupt(interrupt);
    progress.Converted(index);
  }
  return files.size();
}

}  // namespace vastrel
