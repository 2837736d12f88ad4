#include "engine/conversion_run.h"

#include <cerrno>
#include <memory>
#include <vector>

#include "engine/counting_tee.h"
#include "engine/failures.h"
#include "engine/files/change_extension.h"
#include "engine/files/commit_record.h"
#include "engine/files/env.h"
#include "engine/files/path_names.h"
#include "engine/files/replacement_set.h"
#include "engine/input_passes.h"
#include "engine/messages.h"
#include "engine/run_warnings.h"
#include "engine/sima/sima_walk.h"
#include "engine/text/readable_name.h"

namespace vastrel {
namespace {

// Program-wide by design: a run that the event pump starts during another
// run is refused, whatever Env either of them has.
bool program_wide_run_under_way = false;

// Marks the run under way for its lifetime.
class RunMark {
 public:
  RunMark() {
    if (program_wide_run_under_way) throw Failure(MessageText(Message::kRunUnderWay));
    program_wide_run_under_way = true;
  }
  ~RunMark() { program_wide_run_under_way = false; }
  RunMark(const RunMark&) = delete;
  RunMark& operator=(const RunMark&) = delete;
};

// The folder that the output name names must exist.
void CheckOutputFolder(Env& env, const std::string& output_name) {
  const size_t start = FileNameStart(output_name);
  // A file in the root folder, or in a drive's current folder, has its
  // folder.
  if (start <= 1 || output_name[start - 1] == ':') return;
  const std::string folder = output_name.substr(0, start - 1);
  FileStatus status;
  if (env.Status(folder, &status) != 0) {
    if (errno == ENOENT)
      throw EInOutError(IoErrorKind::kInvalidName,
                        MessageText(Message::kOutputFolderMissing, {ReadableName(folder)}));
    if (errno == ENOTDIR)
      throw EInOutError(IoErrorKind::kInvalidName,
                        MessageText(Message::kOutputNotFolder, {ReadableName(folder)}));
    return;  // met again, and told, when the layers are created
  }
  if (!status.IsFolder()) {
    throw EInOutError(IoErrorKind::kInvalidName,
                      MessageText(Message::kOutputNotFolder, {ReadableName(folder)}));
  }
}

// Names that name no file fail before anything is read or written.
void CheckNames(Env& env, const std::string& input_name, const std::string& output_name) {
  if (input_name.empty()) {
    throw EInOutError(IoErrorKind::kInvalidName, MessageText(Message::kInputNameEmpty));
  }
  if (output_name.empty()) {
    throw EInOutError(IoErrorKind::kInvalidName, MessageText(Message::kOutputNameEmpty));
  }
  const std::string base = ChangeExtension(output_name, "");
  if (base.empty() || IsFolderSeparator(base.back())) {
    throw EInOutError(IoErrorKind::kInvalidName,
                      MessageText(Message::kOutputNameNoFile, {ReadableName(output_name)}));
  }
  CheckOutputFolder(env, output_name);
}

// The input must not be one of the files that the run replaces.
void CheckNotAnOutput(Env& env, const FileStatus& input, const std::string& input_name,
                      const std::vector<OutputFile>& output_files) {
  for (const OutputFile& file : output_files) {
    const std::string& name = file.name;
    FileStatus output;
    if (env.Status(name, &output) == 0 && output.SameFileAs(input)) {
      throw EInOutError(
          IoErrorKind::kAccessDenied,
          MessageText(Message::kInputIsOutput, {ReadableName(input_name), ReadableName(name)}));
    }
  }
}

// A layer name that is a folder fails before anything is read or written.
void CheckNoLayerIsAFolder(Env& env, const std::vector<OutputFile>& output_files) {
  for (const OutputFile& file : output_files) {
    FileStatus status;
    if (env.Status(file.name, &status) == 0 && status.IsFolder()) {
      throw FileError(file.name, file.removable ? Message::kCannotRemove : Message::kCannotCreate,
                      EISDIR);
    }
  }
}

// Both passes over `input_name`, or over `caller_input` when there is one:
// every point and lot goes to `sink`, and the warnings to `warnings`.
// `output_files` are the files that the input must not be.
InputRead ReadInput(Env& env, const std::string& input_name, std::unique_ptr<File> caller_input,
                    const std::vector<OutputFile>& output_files, LayerSink& sink,
                    std::optional<TextEncoding> encoding, RunWarnings& warnings, EventPump& pump) {
  SimaWalk walk(env);
  walk.Open(input_name, std::move(caller_input));
  CheckNotAnOutput(env, walk.Status(), input_name, output_files);
  return ReadBothPasses(walk, input_name, sink, encoding, warnings, pump);
}

// The standard input, when the options choose it: the run owns it from the
// start, also when it fails.
std::unique_ptr<File> CallerInput(const ConversionOptions& options, const std::string& input_name) {
  if (!options.standard_input) return nullptr;
  std::unique_ptr<File> input = options.env.StandardInput();
  if (input == nullptr) throw FileError(input_name, Message::kCannotOpen, errno);
  return input;
}

}  // namespace

bool ConversionRunning() { return program_wide_run_under_way; }

void RunConversion(const std::string& input_name, ConversionOutput output,
                   const ConversionHost& host, const ConversionOptions& options) {
  Env& env = options.env;
  std::unique_ptr<File> caller_input = CallerInput(options, input_name);
  RunMark mark;
  // The names are fixed for the whole run: the run holds its own output.
  const std::string input = input_name;
  CheckNames(env, input, output.name);
  const std::string& first_file = output.files.front().name;
  const OutputFolderLock lock(env, first_file, options.wait_for_lock);
  // A commit that a killed run left half done is finished before anything
  // else happens in the folder.
  const std::string folder = FolderOf(first_file);
  if (!lock.Held()) host.log.Append(OutputFolderLock::UnlockedNotice(folder));
  if (const std::optional<std::string> done = CompleteInterruptedCommit(env, folder)) {
    host.log.Append(*done);
  }
  RemoveStaleTemporaries(env, folder, lock.TakenAt());
  CheckNoLayerIsAFolder(env, output.files);
  // The files are written under temporary names and put in place only once
  // all of them are complete and the input has proved unchanged; the
  // warnings are told only then.
  RunWarnings warnings;
  ReplacementSet files(env);
  const std::unique_ptr<OutputWriter> writer =
      output.create_writer(env, output.coordinate_system, files, warnings);
  CountingTee tee(*writer, output.more_sinks);
  ReadInput(env, input, std::move(caller_input), output.files, tee, options.encoding, warnings,
            host.pump);
  writer->Close();
  files.Commit();
  warnings.ReportTo(host.warnings);
  tee.ReportCounts(host.log);
}

InputRead ReadIntoSink(const std::string& input_name, LayerSink& sink, WarningLog& warnings,
                       const ConversionOptions& options) {
  Env& env = options.env;
  std::unique_ptr<File> caller_input = CallerInput(options, input_name);
  const std::string input = input_name;
  if (input.empty()) {
    throw EInOutError(IoErrorKind::kInvalidName, MessageText(Message::kInputNameEmpty));
  }
  NoEventPump pump;
  RunWarnings run_warnings;
  InputRead read = ReadInput(env, input, std::move(caller_input), {}, sink, options.encoding,
                             run_warnings, pump);
  run_warnings.ReportTo(warnings);
  return read;
}

}  // namespace vastrel
