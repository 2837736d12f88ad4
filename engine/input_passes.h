// The run's two passes over its input, as handlers of the SIMA walk
// (sima/sima_walk.h).
//
// The first stores every point in the point table, checks the input
// (input_check.h) and guesses its encoding, unless the user chose one. A
// point's fields are read in code page 932 once the input looks like
// another encoding, so that a message quotes them right. The points go to
// the sink as they come, as long as the encoding of the lines so far is
// settled; from the first point whose name might still read otherwise, the
// second pass writes them. The second hands the sink those points and every
// lot (lot_assembly.h), with the names of an input in another encoding than
// Shift_JIS in code page 932.
#pragma once

#include <optional>
#include <string>

#include "engine/layer_sink.h"
#include "engine/point_table.h"
#include "engine/progress.h"
#include "engine/run_warnings.h"
#include "engine/sima/sima_walk.h"
#include "engine/text/text_encoding.h"

namespace vastrel {

// What both passes leave besides the features.
struct InputRead {
  PointTable points;      // every point, as the lots looked their vertices up
  TextEncoding encoding;  // the one the second pass read the input in
};

// Reads both passes over `walk`, opened on `input_name`, and closes the
// input: every point and lot goes to `sink` and the warnings to `warnings`,
// with `encoding` or, without it, the guessed one; `pump` runs after every
// line. Raises Failure: a line that does not convert (naming it), an input
// that holds something but no SIMA record (after the first pass), a read
// error, a regular input that changed.
InputRead ReadBothPasses(SimaWalk& walk, const std::string& input_name, LayerSink& sink,
                         std::optional<TextEncoding> encoding, RunWarnings& warnings,
                         EventPump& pump);

}  // namespace vastrel
