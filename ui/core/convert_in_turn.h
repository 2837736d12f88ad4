// The window's run of several files: each input converted into its own
// output, with the same coordinate system and options, through the
// engine's batch (batch_run.h), whose durable commit is paid once a group
// of files. The one place where the window hands a batch to the engine, so
// that the batch's way through the engine can change here alone.
//
// Before each file, the progress may stop the batch; then it is told the
// file's start, before the file is read. A file's end (converted, or
// failed with the error its run or its start raised) is told once its
// group is committed, in the files' order, its warnings and counts in its
// host by then. A failure fails that file only; the batch goes on with the
// next, and a failed commit of a group fails each file of it. A stop
// commits the group under way first. An interruption that the batch
// deferred while the last group was put in place ends the program once the
// batch is over (RaiseDeferredInterrupt). The hosts (one a file), the
// options' Env and the progress must outlive the call.
//
// A file may name one more sink (the window's map), which sees that file's
// features alone, after its shapefile writer. What it was handed stands
// only once the file is told converted: a file that fails, also after all
// its features went by (a failed commit of its group), leaves in it what
// is not so, and the caller drops what it collected.
#pragma once

#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "engine/conversion_options.h"
#include "engine/layer_sink.h"
#include "engine/progress.h"

namespace vastrel {

struct FileToConvert {
  std::string input;
  std::string output;              // the shapefile's name, "FOLDER/site.shp"
  LayerSink* more_sink = nullptr;  // none, or one that outlives the call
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

// Converts `files` as shapefiles in `epsg_code`'s system (none: without
// .prj), the file `i`'s log and warnings going to `hosts[i]`; returns how
// many files the batch reached before a stop (all of them without one).
size_t ConvertEach(const std::vector<FileToConvert>& files, std::optional<int> epsg_code,
                   const std::vector<ConversionHost>& hosts, const ConversionOptions& options,
                   BatchProgress& progress);

}  // namespace vastrel
