// vastrel-convert -d FOLDER INPUT...: each input into the output folder as
// one batch (engine/batch_run.h). Each file's outcome is one block, in the
// inputs' order: its name and its log on the standard output, its warnings
// and its error, after its name, on the standard error, as a single run
// prints them. A last line sums up and names every file that failed; an
// interruption ends the program with a line that names the files converted
// by then. On a terminal the standard error shows the files done of all,
// rewritten in place.
#pragma once

#include "app/convert_options.h"
#include "engine/conversion_options.h"

namespace vastrel {

// Gives the exit status: 0 when every file is converted, 1 when one is not
// or the log could not be written. Raises UsageError, before anything is
// written, for inputs whose outputs would share a name (batch_names.h).
// The interrupt clean-up must be installed.
int RunConvertBatch(const ConvertCommand& command, const ConversionOptions& options);

}  // namespace vastrel
