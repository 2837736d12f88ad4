// The run's input, opened as both the writing run and ReadIntoSink open it
// (conversion_run.h): the standard input when the options choose it, and
// both passes over it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/conversion_options.h"
#include "engine/conversion_output.h"
#include "engine/input_passes.h"
#include "engine/progress.h"
#include "engine/run_warnings.h"

namespace vastrel {

// The standard input, when the options choose it: the run owns it from the
// start, also when it fails. Raises FileError naming `input_name` when it
// cannot be had.
std::unique_ptr<File> CallerInput(const ConversionOptions& options, const std::string& input_name);

// Both passes over `input_name`, or over `caller_input` when there is one:
// every point and lot goes to `sink`, and the warnings to `warnings`.
// `output_files` are the files that the input must not be.
InputRead ReadInput(Env& env, const std::string& input_name, std::unique_ptr<File> caller_input,
                    const std::vector<OutputFile>& output_files, LayerSink& sink,
                    std::optional<TextEncoding> encoding, RunWarnings& warnings, EventPump& pump);

}  // namespace vastrel
