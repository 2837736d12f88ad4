// One conversion of a SIMA file into an output's layers.
//
// The input is read twice: the first pass collects every "A01" point into
// the point table and writes the points, the second assembles the lots.
// After every line the caller's pump lets the window handle its events.
#pragma once

#include <string>

#include "engine/conversion_options.h"
#include "engine/conversion_output.h"
#include "engine/input_passes.h"
#include "engine/layer_sink.h"
#include "engine/progress.h"

namespace vastrel {

// Converts `input_name` into `output` (conversion_output.h; for
// shapefiles, ShapefileOutput in shapefile_output.h) with the settings of
// `options`, as a batch of one (batch_run.h). When it succeeds, it hands its warnings, if any, to the host's
// warnings and then appends the three counts ("画地面数:", "画地線数:",
// "座標データ数:") and "終了" to its log; it lets the host's pump run after
// every line. Every feature goes to the output's writer and then to each of
// its more sinks. The files are written under temporary names and replace
// the files of their names only once all of them are complete.
//
// Lines end at CR LF, CR or LF. The input is read as `encoding`, or, without
// it, as UTF-8 when it starts with a byte-order mark or all its bytes above
// 0x7F are valid UTF-8 (at least one), and as Shift_JIS otherwise. The names
// of a UTF-8 or EUC-JP input are written in code page 932, like the tables'
// column names; a character that code page 932 lacks becomes 〓, a warning.
//
// Raises a Failure on any error, after giving back everything it holds and
// removing its temporaries, so that no file of the output has changed: a
// name that names no file, a missing output folder, an input that cannot be
// opened, that is a folder or one of the output's files, an input that holds something but no SIMA
// record (checked before any layer is complete), a field that does not
// convert, a read or write error. A failure met while reading or handling a
// line names that line and the field ("N 行目 D00 の画地タイプ: "). An input that is not a
// regular file (a pipe, /dev/stdin) is read once and copied for the second
// pass. Only one run may be under way: a call that arrives through the pump
// during a run raises and leaves that run alone.
//
// The input is read as one snapshot: the second pass reads the file the
// first opened, never the name again, and a regular input whose size or
// modification time changes during the run fails it. One run at a time
// writes into an output folder (output_lock.h); a run that finds the folder
// taken fails at once, or waits when `options` says so. Under the lock, it
// first completes a commit that a killed run left half done in the folder
// (commit_record.h), saying so in the log, and then removes the temporaries
// that killed runs left in the folder, of any output name. A run that cannot
// lock the folder (no flock there) says so in its log.
void RunConversion(const std::string& input_name, ConversionOutput output,
                   const ConversionHost& host, const ConversionOptions& options = {});

// Reads `input_name` as RunConversion does, both passes over one snapshot,
// and hands every point and lot to `sink` in its place: nothing is written
// and no output folder is locked. Of `options` it uses the Env, the
// encoding and the input descriptor. When it succeeds, it hands its
// warnings, if any, to `warnings`, and gives back the point table and the
// encoding it read the input in. Raises a Failure as RunConversion does
// for its input. It marks no run under way: reads with Envs of their own
// may go on at once, on several threads.
InputRead ReadIntoSink(const std::string& input_name, LayerSink& sink, WarningLog& warnings,
                       const ConversionOptions& options = {});

// True while a run is under way.
bool ConversionRunning();

}  // namespace vastrel
