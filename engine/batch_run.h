// Several conversions in one run: each input into its own output, with the
// durable commit paid once for a group of files rather than once a file.
//
// Each file is converted as RunConversion (conversion_run.h) converts one,
// into a replacement set of its own; a file that fails while it is read or
// written leaves its previous files and the other files alone. The sets of
// up to kGroupFiles converted files, or of kGroupBytes written, whichever
// comes first, and all in one folder, are committed together: their
// temporaries synced, one commit record, each folder synced once. A group
// whose commit fails fails every file of it and leaves their previous
// files; the groups before it stay. Each output folder is locked once, when
// the batch first writes into it, and stays locked until the batch ends.
//
// An interruption removes the temporaries of the group under way, whose
// files are then as they were; once its commit record is written, the
// group is put in place first (replacement_set.h) and its files told, and
// then the interruption ends the program, unless it was the last group.
// The groups committed before stay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "engine/conversion_options.h"
#include "engine/conversion_output.h"
#include "engine/progress.h"

namespace vastrel {

// One file of a batch and the host its log and warnings go to, which
// outlives the batch. The pump of every host runs after every line.
struct BatchFile {
  std::string input_name;
  ConversionOutput output;
  ConversionHost host;
};

// Told of each file once its group is committed or has failed, in the
// files' order: the index of the file and its failure, or null when it is
// converted. A converted file's warnings and counts are in its host's logs
// by then, as RunConversion puts them.
using BatchFileDone = std::function<void(size_t index, std::exception_ptr failure)>;

// Told as the file `index` starts, before its names are checked or its
// input opened; a failure it raises fails that file.
using BatchFileStarting = std::function<void(size_t index)>;

// Asked before each file: true ends the batch before it. The group under
// way is committed and its files told; the files not begun are never told.
using BatchStopRequested = std::function<bool()>;

inline constexpr size_t kGroupFiles = 64;
inline constexpr uint64_t kGroupBytes = uint64_t{256} << 20;

// Converts every file of `files` with the settings of `options` (the
// standard input only for a batch of one), telling `starting` (when given)
// of each file and asking `stop_requested` (when given) before it. Raises
// a Failure only when another run is under way; every other failure is a
// file's, told through `done`. The callbacks must outlive the call.
void RunBatch(std::vector<BatchFile> files, const ConversionOptions& options,
              const BatchFileDone& done, const BatchFileStarting& starting = {},
              const BatchStopRequested& stop_requested = {});

}  // namespace vastrel
