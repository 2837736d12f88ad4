#include "engine/conversion_run.h"

#include <cerrno>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/crs/esri_wkt.h"
#include "engine/failures.h"
#include "engine/files/commit_record.h"
#include "engine/files/env.h"
#include "engine/files/path_names.h"
#include "engine/files/replacement_set.h"
#include "engine/input_check.h"
#include "engine/lot_assembly.h"
#include "engine/messages.h"
#include "engine/point_pass.h"
#include "engine/point_table.h"
#include "engine/run_warnings.h"
#include "engine/shapefile/layer_names.h"
#include "engine/shapefile/output_layers.h"
#include "engine/sima/fields.h"
#include "engine/sima/sima_reader.h"
#include "engine/text/readable_name.h"
#include "engine/text/text_encoding.h"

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
void CheckNames(Env& env, const std::string& input_name, const std::string& output_name,
                const LayerNames& names) {
  if (input_name.empty()) {
    throw EInOutError(IoErrorKind::kInvalidName, MessageText(Message::kInputNameEmpty));
  }
  if (output_name.empty()) {
    throw EInOutError(IoErrorKind::kInvalidName, MessageText(Message::kOutputNameEmpty));
  }
  const std::string& base = names.Base();
  if (base.empty() || IsFolderSeparator(base.back())) {
    throw EInOutError(IoErrorKind::kInvalidName,
                      MessageText(Message::kOutputNameNoFile, {ReadableName(output_name)}));
  }
  CheckOutputFolder(env, output_name);
}

void OpenInput(SimaLineReader& reader, const std::string& name) {
  if (reader.Open(name)) return;
  if (errno == EISDIR)
    throw EInOutError(IoErrorKind::kAccessDenied,
                      MessageText(Message::kInputIsFolder, {ReadableName(name)}));
  throw FileError(name, Message::kCannotOpen, errno);
}

// The input must not be one of the files that the run replaces.
void CheckNotAnOutput(Env& env, const SimaLineReader& reader, const std::string& input_name,
                      const std::vector<std::string>& output_files) {
  const FileStatus& input = reader.Status();
  for (const std::string& name : output_files) {
    FileStatus output;
    if (env.Status(name, &output) == 0 && output.SameFileAs(input)) {
      throw EInOutError(
          IoErrorKind::kAccessDenied,
          MessageText(Message::kInputIsOutput, {ReadableName(input_name), ReadableName(name)}));
    }
  }
}

// A layer name that is a folder fails before anything is read or written.
void CheckNoLayerIsAFolder(Env& env, const LayerNames& names) {
  for (const std::string& name : names.Files()) {
    FileStatus status;
    if (env.Status(name, &status) == 0 && status.IsFolder()) {
      const bool removed = name.ends_with(".prj");
      throw FileError(name, removed ? Message::kCannotRemove : Message::kCannotCreate, EISDIR);
    }
  }
}

// An unnamed file in the temporary folder, for the copy of an input that
// can be read only once; /tmp when $TMPDIR is unset or cannot hold one.
std::unique_ptr<File> CreateUnnamedTemporary(Env& env) {
  const std::string chosen = env.TemporaryFolder();
  const char* folder = chosen.c_str();
  for (const char* candidate : {folder, "/tmp"}) {
    if (*candidate == '\0') continue;
    folder = candidate;
    if (std::unique_ptr<File> file = env.CreateUnnamed(folder)) return file;
  }
  throw FileError(folder, Message::kCannotCopyInput, errno);
}

// The input as the first pass found it: what the second pass reads, and
// what the input must still be when the second pass ends.
struct InputSnapshot {
  // The input, or the copy of one that can be read only once, at the first
  // line that the second pass has work for: a lot's record, or the first
  // point that the first pass left. The lines before it are not read again.
  std::unique_ptr<File> file;
  int64_t first_line_left = 0;  // that line's number; 0 when no line is left
  bool regular = false;
  FileStatus status;  // of the input when the first pass opened it
};

// A regular input must not have changed since the first pass opened it.
void CheckUnchanged(const InputSnapshot& snapshot, const FileStatus& now,
                    const std::string& input_name) {
  const FileStatus& then = snapshot.status;
  if (now.size != then.size || now.modified != then.modified) {
    throw Failure(MessageText(Message::kInputChanged, {ReadableName(input_name)}));
  }
}

// The frame of both passes: each line's number, record code and the fields
// behind the code go to `handle`, then the window gets its turn. A failure
// while a line is read or handled leaves with that line's number before its
// message.
// `first_line_number` is the number of the line the reader stands at.
template <typename Handler>
void WalkInput(SimaLineReader& reader, EventPump& pump, int64_t first_line_number, Handler handle) {
  for (int64_t line_number = first_line_number;; ++line_number) {
    try {
      if (reader.AtEnd()) return;
      reader.ReadLine();
      FieldCursor fields = reader.LineFields();
      const std::string_view code = fields.Next();
      handle(line_number, code, fields);
    } catch (Failure& failure) {
      failure.NameLine(line_number);
      throw;
    }
    pump.PumpWindowEvents();
  }
}

// Where the first pass left off writing points: the line of the first
// point that the second pass writes, or kNoPointLeft.
constexpr int64_t kNoPointLeft = INT64_MAX;

// The first pass. It stores every point in the point table, checks the
// input (InputCheck) and guesses its encoding, unless `encoding` fixes it.
// A point's fields are read in code page 932 once the input looks like
// another encoding, so that a message quotes them right. The points go to
// `sink` as they come, as long as the encoding of the lines so far is
// settled; from the first point whose name might still read otherwise, the
// second pass writes them. It gives back the input for the second pass,
// standing at the first line left for it: a regular file itself; a copy of
// what it read of any other (a pipe, a socket, a terminal), which can be
// read only once.
InputSnapshot LoadPointTable(Env& env, const std::string& input_name,
                             std::unique_ptr<File> caller_input,
                             const std::vector<std::string>& output_files, PointTable& table,
                             LayerSink& sink, int64_t& first_point_left, InputCheck& check,
                             std::optional<TextEncoding> encoding, RunWarnings& warnings,
                             EventPump& pump) {
  SimaLineReader reader(env);
  int64_t start = 0;
  if (caller_input != nullptr) {
    start = caller_input->Position();
    reader.Open(std::move(caller_input));
  } else {
    OpenInput(reader, input_name);
  }
  CheckNotAnOutput(env, reader, input_name, output_files);
  InputSnapshot snapshot;
  snapshot.status = reader.Status();
  snapshot.regular = snapshot.status.IsRegular() && start >= 0;
  if (!snapshot.regular) reader.CopyInto(CreateUnnamedTemporary(env));
  std::optional<LineRecoder> recoder;
  std::string replaced;
  first_point_left = kNoPointLeft;
  int64_t first_offset_left = 0;  // where the first line left begins, from `start`
  auto leave_from_here = [&](int64_t line_number) {
    if (snapshot.first_line_left != 0) return;
    snapshot.first_line_left = line_number;
    first_offset_left = reader.LineStart();
  };
  WalkInput(reader, pump, 1, [&](int64_t line_number, std::string_view code, FieldCursor fields) {
    if (line_number == 1 && reader.HadByteOrderMark()) check.SawByteOrderMark();
    check.See(line_number, code, fields.Rest());
    if (code != "A01") {
      if (code == "D00" || code == "B01" || code == "D99") leave_from_here(line_number);
      return;
    }
    const TextEncoding now = encoding.value_or(check.GuessedEncoding());
    replaced.clear();
    if (now != TextEncoding::kShiftJis) {
      if (!recoder) recoder.emplace(now);
      fields = recoder->Recode(fields.Rest(), replaced);
    }
    const PointRecord point = ReadPointRecord(fields);
    check.SeeHeight(line_number, point.HeightField, point.AfterHeight);
    if (StorePoint(point, table)) warnings.PointDefinedAgain(line_number, point.Number);
    if (first_point_left != kNoPointLeft) return;
    if (encoding || check.GuessSettledSoFar()) {
      if (!replaced.empty()) warnings.Replaced(line_number, replaced);
      WritePoint(point, line_number, sink);
    } else {
      first_point_left = line_number;
      leave_from_here(line_number);
    }
  });
  int64_t resume_at = first_offset_left;
  if (snapshot.regular) {
    snapshot.file = reader.ReleaseFile();
    resume_at += start;
  } else {
    reader.Close();
    snapshot.file = reader.ReleaseCopy();
  }
  if (snapshot.file->Seek(static_cast<uint64_t>(resume_at)) != resume_at) {
    throw FileError(input_name, Message::kCannotReread, errno);
  }
  check.Finish(input_name, warnings);
  if (first_point_left == kNoPointLeft) sink.EndPoints();
  pump.PumpWindowEvents();
  return snapshot;
}

// The second pass, over what the first gave back: the points from line
// `first_point_left` on and every lot go to `sink`, with names of an input
// in another encoding than Shift_JIS in code page 932. Ends once the input
// has proved unchanged, and closes it.
void HandShapesTo(Env& env, LayerSink& sink, InputSnapshot input, const std::string& input_name,
                  const PointTable& table, int64_t first_point_left, TextEncoding encoding,
                  RunWarnings& warnings, EventPump& pump) {
  SimaLineReader reader(env);
  reader.Open(std::move(input.file));
  LotAssembly lots(table, sink, warnings);
  std::optional<LineRecoder> recoder;
  if (encoding != TextEncoding::kShiftJis) recoder.emplace(encoding);
  std::string replaced;
  // The records that hold names, in code page 932.
  auto recoded = [&](FieldCursor fields, int64_t line_number) {
    if (!recoder) return fields;
    const FieldCursor in_code_page_932 = recoder->Recode(fields.Rest(), replaced);
    if (!replaced.empty()) warnings.Replaced(line_number, replaced);
    return in_code_page_932;
  };
  auto handle = [&](int64_t line_number, std::string_view code, FieldCursor fields) {
    if (code == "A01") {
      if (line_number >= first_point_left) {
        WritePoint(ReadPointRecord(recoded(fields, line_number)), line_number, sink);
      }
    } else if (code == "D00") {
      lots.StartLot(recoded(fields, line_number), line_number);
    } else if (code == "B01") {
      lots.AddLotVertex(fields, line_number);
    } else if (code == "D99") {
      lots.EndLot(line_number);
    }
  };
  if (input.first_line_left != 0) WalkInput(reader, pump, input.first_line_left, handle);
  if (first_point_left != kNoPointLeft) sink.EndPoints();
  lots.EndInput();
  if (input.regular) {
    const std::unique_ptr<File> file = reader.ReleaseFile();
    FileStatus now;
    if (file->Status(&now) != 0) {
      throw FileError(input_name, Message::kCannotReread, errno);
    }
    CheckUnchanged(input, now, input_name);
    // Linux releases the descriptor even when close is interrupted.
    if (file->Close() != 0 && errno != EINTR) {
      throw EInOutError::ForErrno(errno);
    }
  } else {
    reader.Close();
  }
}

// Both passes over `input_name`, or over `caller_input` when there is one:
// every point and lot goes to `sink`, and the warnings to `warnings`.
// `output_files` are the files that the input must not be.
void ReadBothPasses(Env& env, const std::string& input_name, std::unique_ptr<File> caller_input,
                    const std::vector<std::string>& output_files, LayerSink& sink,
                    std::optional<TextEncoding> encoding, RunWarnings& warnings, EventPump& pump) {
  PointTable table;
  InputCheck check(!encoding);
  int64_t first_point_left;
  InputSnapshot snapshot =
      LoadPointTable(env, input_name, std::move(caller_input), output_files, table, sink,
                     first_point_left, check, encoding, warnings, pump);
  HandShapesTo(env, sink, std::move(snapshot), input_name, table, first_point_left,
               encoding.value_or(check.GuessedEncoding()), warnings, pump);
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

void RunConversion(const std::string& input_name, const std::string& output_name,
                   const ConversionHost& host, const ConversionOptions& options) {
  Env& env = options.env;
  std::unique_ptr<File> caller_input = CallerInput(options, input_name);
  RunMark mark;
  // The names are fixed for the whole run.
  const std::string input = input_name;
  const std::string output = output_name;
  const LayerNames names(output);
  CheckNames(env, input, output, names);
  // An unknown coordinate system stops the run before anything is read or
  // written.
  std::optional<std::string> projection;
  if (options.epsg_code) projection = EsriWktForEpsg(*options.epsg_code);
  const OutputFolderLock lock(env, names.Files().front(), options.wait_for_lock);
  // A commit that a killed run left half done is finished before anything
  // else happens in the folder.
  const std::string folder = FolderOf(names.Files().front());
  if (!lock.Held()) host.log.Append(OutputFolderLock::UnlockedNotice(folder));
  if (const std::optional<std::string> done = CompleteInterruptedCommit(env, folder)) {
    host.log.Append(*done);
  }
  RemoveStaleTemporaries(env, folder, lock.TakenAt());
  CheckNoLayerIsAFolder(env, names);
  // The layers are written under temporary names and put in place only once
  // all of them are complete and the input has proved unchanged; the
  // warnings are told only then.
  RunWarnings warnings;
  ReplacementSet files(env);
  OutputLayerSet layers(env, names, projection, files, warnings);
  ReadBothPasses(env, input, std::move(caller_input), names.Files(), layers, options.encoding,
                 warnings, host.pump);
  layers.Close();
  files.Commit();
  warnings.ReportTo(host.warnings);
  layers.ReportCounts(host.log);
}

void ReadIntoSink(const std::string& input_name, LayerSink& sink, WarningLog& warnings,
                  const ConversionOptions& options) {
  Env& env = options.env;
  std::unique_ptr<File> caller_input = CallerInput(options, input_name);
  const std::string input = input_name;
  if (input.empty()) {
    throw EInOutError(IoErrorKind::kInvalidName, MessageText(Message::kInputNameEmpty));
  }
  NoEventPump pump;
  RunWarnings run_warnings;
  ReadBothPasses(env, input, std::move(caller_input), {}, sink, options.encoding, run_warnings,
                 pump);
  run_warnings.ReportTo(warnings);
}

}  // namespace vastrel
