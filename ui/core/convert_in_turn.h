// The window's run of several files: each input converted into its own
// output, in turn, with the same coordinate system and options. The one
// place where the window hands a batch to the engine, so that the batch's
// way through the engine can change here alone.
//
// Before each file, the progress may stop the batch; then it is told the
// file's start, and its end: converted, or failed with the error the run
// (or the start) raised. A failure fails that file only; the batch goes on
// with the next. An interruption that a run deferred while its files were
// put in place ends the program once that file is over
// (RaiseDeferredInterrupt). The host, the options' Env and the progress
// must outlive the call.
#pragma once

#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "engine/conversion_options.h"
#include "engine/progress.h"

namespace vastrel {

struct FileToConvert {
  std::string input;
  std::string output;  // the shapefile's name, "FOLDER/site.shp"
};

class BatchProgress {
 public:
  virtual ~BatchProgress() = default;
  // Asked before each file: true stops the batch before it.
  virtual bool StopRequested() = 0;
  // The file `index` of the batch starts; a failure it raises fails it.
  virtual void Starting(size_t index) = 0;
  virtual void Converted(size_t index) = 0;
  virtual void Failed(size_t index, const std::exception& error) = 0;
};

// Converts `files` in turn as shapefiles in `epsg_code`'s system (none:
// without .prj); returns how many files the batch reached before a stop
// (all of them without one).
size_t ConvertEach(const std::vector<FileToConvert>& files, std::optional<int> epsg_code,
                   const ConversionHost& host, const ConversionOptions& options,
                   BatchProgress& progress);

}  // namespace vastrel
