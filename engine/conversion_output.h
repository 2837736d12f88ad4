// What a run writes, as one value: the files it replaces, the text of the
// coordinate system they declare, the writer that makes them and any more
// sinks that are to see the same features (a map of the layers, say). The
// run (conversion_run.h) locks the folder of the first file, checks the
// files before it reads, counts the features itself and knows nothing of
// the files' format; shapefile_output.h builds the value for shapefiles.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/files/env.h"
#include "engine/files/replacement_set.h"
#include "engine/layer_sink.h"

namespace vastrel {

// The sink that writes an output's files as members of the run's
// replacement set, which puts them in place once the run has succeeded.
class OutputWriter : public LayerSink {
 public:
  // After the last feature: the files are complete. Raises EInOutError when
  // one fails to reach the disk.
  virtual void Close() = 0;
};

// A file that the run replaces or removes.
struct OutputFile {
  std::string name;
  // A file that the writer may remove rather than write (a layer's .prj):
  // a folder of its name is told as one that cannot be removed.
  bool removable = false;
};

struct ConversionOutput {
  // The output name as given: it must name a file in a folder that exists.
  std::string name;
  // Every file the run replaces or removes, all in one folder. None may be
  // the input or a folder.
  std::vector<OutputFile> files;
  // The text of the coordinate system that the files declare; none for
  // files that declare none.
  std::optional<std::string> coordinate_system;
  // Creates the writer once the folder is locked, writing through `env` as
  // members of `files`, telling each value cut to fit to `cuts`; all three
  // outlive the writer.
  std::function<std::unique_ptr<OutputWriter>(Env& env,
                                              const std::optional<std::string>& coordinate_system,
                                              ReplacementSet& files, CutValueReport& cuts)>
      create_writer;
  // Sinks that see every feature after the writer, in order. Each must
  // outlive the run; a failure of one fails the run.
  std::vector<LayerSink*> more_sinks;
};

}  // namespace vastrel
