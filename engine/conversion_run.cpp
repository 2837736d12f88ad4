/*
 * Takes an input from its name, or from a handle the caller already holds, to features in a sink.
 * ReadInput opens it, checks it against the files to be replaced and only then runs both passes.
 * Batches call CallerInput and ReadInput themselves, while ReadIntoSink joins the two for a caller
 * that has a sink but no output files.
 */
#include "engine/conversion_run.h"

#include <cerrno>
#include <memory>
#include <vector>

#include "engine/failures.h"
#include "engine/files/env.h"
#include "engine/input_open.h"
#include "engine/input_passes.h"
#include "engine/messages.h"
#include "engine/run_warnings.h"
#include "engine/sima/sima_walk.h"
#include "engine/text/readable_name.h"

namespace vastrel {
namespace {

// The input must not be one of the files that the run replaces.
void CheckNotAnOutput(Env& env, const FileStatus& input, const std::string& input_name,
                      const std::vector<OutputFile>& output_files) {
  for (const OutputFile& file : output_files) {
    const std::string& name = file.name;
    FileStatus output;
    // Compares the files' statuses rather than their names, so another spelling of the input's
    // path is caught too. An output whose status can't be had, such as one not yet created, is
    // passed over.
    if (env.Status(name, &output) == 0 && output.SameFileAs(input)) {
      throw EInOutError(
          IoErrorKind::kAccessDenied,
          MessageText(Message::kInputIsOutput, {ReadableName(input_name), ReadableName(name)}));
    }
  }
}

}  // namespace

InputRead ReadInput(Env& env, const std::string& input_name, std::unique_ptr<File> caller_input,
                    const std::vector<OutputFile>& output_files, LayerSink& sink,
                    std::optional<TextEncoding> encoding, RunWarnings& warnings, EventPump& pump) {
  SimaWalk walk(env);
  walk.Open(input_name, std::move(caller_input));
  // Needs the status of the opened input, and must come before the passes give the sink its first
  // feature.
  CheckNotAnOutput(env, walk.Status(), input_name, output_files);
  return ReadBothPasses(walk, input_name, sink, encoding, warnings, pump);
}

// Null unless the options name the standard input.
std::unique_ptr<File> CallerInput(const ConversionOptions& options, const std::string& input_name) {
  if (!options.standard_input) return nullptr;
  std::unique_ptr<File> input = options.env.StandardInput();
  if (input == nullptr) throw FileError(input_name, Message::kCannotOpen, errno);
  return input;
}

InputRead ReadIntoSink(const std::string& input_name, LayerSink& sink, WarningLog& warnings,
                       const ConversionOptions& options) {
  Env& env = options.env;
  // Taken before the name is checked, so that the handle is owned here and released even when an
  // empty name is refused.
  std::unique_ptr<File> caller_input = CallerInput(options, input_name);
  const std::string input = input_name;
  if (input.empty()) {
    throw EInOutError(IoErrorKind::kInvalidName, MessageText(Message::kInputNameEmpty));
  }
  NoEventPump pump;
  RunWarnings run_warnings;
  // The empty list of output files leaves the check against the input nothing to compare.
  InputRead read = ReadInput(env, input, std::move(caller_input), {}, sink, options.encoding,
                             run_warnings, pump);
  // Reached only when both passes succeed: a read that throws adds none of its collected warnings
  // to the caller's log.
  run_warnings.ReportTo(warnings);
  return read;
}

}  // namespace vastrel
