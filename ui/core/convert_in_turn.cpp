/*
 * Builds the whole list of batch files first, then hands it to the engine in one call and turns
 * the engine's callbacks into calls on the progress. One index links everything: position i in
 * files, in hosts and in each progress call is the same file, so hosts needs at least as many
 * entries as files.
 */
#include "ui/core/convert_in_turn.h"

#include <utility>

#include "engine/batch_run.h"
#include "engine/files/interrupt_cleanup.h"
#include "engine/shapefile_output.h"

namespace vastrel {

size_t ConvertEach(const std::vector<FileToConvert>& files, std::optional<int> epsg_code,
                   const std::vector<ConversionHost>& hosts, const ConversionOptions& options,
                   BatchProgress& progress) {
  std::vector<BatchFile> batch;
  for (size_t index = 0; index < files.size(); ++index) {
    ConversionOutput output = ShapefileOutput(files[index].output, epsg_code);
    if (files[index].more_sink != nullptr) output.more_sinks.push_back(files[index].more_sink);
    batch.push_back({files[index].input, std::move(output), hosts[index]});
  }
  size_t reached = 0;
  RunBatch(
      std::move(batch), options,
      [&progress](size_t index, std::exception_ptr failure) {
        if (failure == nullptr) {
          progress.Converted(index);
          return;
        }
        try {
          std::rethrow_exception(failure);
        } catch (const std::exception& error) {
          progress.Failed(index, error);
        }
      },
      [&](size_t index) {
        // Set before Starting, so a file whose start raises an error still counts as reached:
        // index 2 gives 3.
        reached = index + 1;
        progress.Starting(index);
      },
      [&progress] { return progress.StopRequested(); });
  if (const int interrupt = TakeDeferredInterrupt()) RaiseDeferredInterrupt(interrupt);
  return reached;
}

}  // namespace vastrel
