#include "engine/conversion_run.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/change_extension.h"
#include "engine/esri_wkt.h"
#include "engine/failures.h"
#include "engine/fields.h"
#include "engine/lot_assembly.h"
#include "engine/numbers.h"
#include "engine/output_layers.h"
#include "engine/point_layer.h"
#include "engine/point_table.h"
#include "engine/replacement_set.h"
#include "engine/run_warnings.h"
#include "engine/sima_reader.h"
#include "engine/system_calls.h"
#include "engine/unique_fd.h"

namespace vastrel {
namespace {

bool run_under_way = false;

// Marks the run under way for its lifetime.
class RunMark {
 public:
  RunMark() {
    if (run_under_way) throw Failure("変換を実行中です");
    run_under_way = true;
  }
  ~RunMark() { run_under_way = false; }
  RunMark(const RunMark&) = delete;
  RunMark& operator=(const RunMark&) = delete;
};

// Names that name no file fail before anything is read or written.
void CheckNames(const std::string& input_name, const std::string& output_name) {
  if (input_name.empty()) throw EInOutError(3, "入力ファイル名が空です");
  if (output_name.empty()) throw EInOutError(3, "出力ファイル名が空です");
  const std::string base = ChangeExtension(output_name, "");
  if (base.empty() || base.back() == '/') {
    throw EInOutError(3, "出力ファイル名 '" + output_name + "' はファイルを指していません");
  }
}

void OpenInput(SimaLineReader& reader, const std::string& name) {
  if (reader.Open(name)) return;
  throw FileError(name, " を開けません", errno);
}

// The input must not be one of the files that the run replaces.
void CheckNotAnOutput(const SimaLineReader& reader, const std::string& input_name,
                      const std::string& output_name) {
  const struct stat& input = reader.Status();
  for (const std::string& name : LayerFileNames(output_name)) {
    struct stat output;
    if (CurrentSystemCalls().stat(name.c_str(), &output) == 0 && output.st_dev == input.st_dev &&
        output.st_ino == input.st_ino) {
      throw EInOutError(
          5, "入力ファイル " + input_name + " は出力ファイル " + name + " と同じファイルです");
    }
  }
}

// A layer name that is a folder fails before anything is read or written.
void CheckNoLayerIsAFolder(const std::string& output_name) {
  for (const std::string& name : LayerFileNames(output_name)) {
    struct stat status;
    if (CurrentSystemCalls().stat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
      const bool removed = name.ends_with(".prj");
      throw FileError(name, removed ? " を削除できません" : " を作成できません", EISDIR);
    }
  }
}

// An unnamed file in the temporary folder, for the copy of an input that
// can be read only once; /tmp when $TMPDIR is unset or cannot hold one.
UniqueFd CreateUnnamedTemporary() {
  const char* folder = getenv("TMPDIR");
  for (const char* candidate : {folder, "/tmp"}) {
    if (candidate == nullptr || *candidate == '\0') continue;
    folder = candidate;
    UniqueFd file(CurrentSystemCalls().open(folder, O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600));
    if (file.IsOpen()) return file;
  }
  throw FileError(folder, " に入力の写しを作成できません", errno);
}

// The input as the first pass found it: what the second pass reads, and
// what the input must still be when the second pass ends.
struct InputSnapshot {
  UniqueFd file;  // the input, back at its start, or the copy of one read once
  bool regular = false;
  struct stat status = {};  // of the input when the first pass opened it
};

// A regular input must not have changed since the first pass opened it.
void CheckUnchanged(const InputSnapshot& snapshot, const struct stat& now,
                    const std::string& input_name) {
  const struct stat& then = snapshot.status;
  if (now.st_size != then.st_size || now.st_mtim.tv_sec != then.st_mtim.tv_sec ||
      now.st_mtim.tv_nsec != then.st_mtim.tv_nsec) {
    throw Failure("入力ファイル " + input_name + " が変換中に変更されました");
  }
}

// The frame of both passes: each line's number, record code and the rest of
// the line go to `handle`, then the window gets its turn. A failure while a
// line is read or handled leaves with that line's number before its message.
template <typename Handler>
void WalkInput(SimaLineReader& reader, EventPump& pump, Handler handle) {
  for (int64_t line_number = 1;; ++line_number) {
    try {
      if (reader.AtEnd()) return;
      std::string_view rest = reader.ReadLine();
      const std::string_view code = SplitField(rest);
      handle(line_number, code, rest);
    } catch (Failure& failure) {
      failure.NameLine(line_number);
      throw;
    }
    pump.PumpWindowEvents();
  }
}

// The first pass. It gives back the input for the second: a regular file
// rewound to where the pass began; a copy of what it read of any other
// (a pipe, a socket, a terminal), which can be read only once.
InputSnapshot LoadPointTable(const std::string& input_name, int input_descriptor,
                             const std::string& output_name, PointTable& table, char separator,
                             EventPump& pump) {
  const SystemCalls& calls = CurrentSystemCalls();
  SimaLineReader reader;
  off_t start = 0;
  if (input_descriptor >= 0) {
    start = calls.lseek(input_descriptor, 0, SEEK_CUR);
    reader.Open(UniqueFd(input_descriptor));
  } else {
    OpenInput(reader, input_name);
  }
  CheckNotAnOutput(reader, input_name, output_name);
  InputSnapshot snapshot;
  snapshot.status = reader.Status();
  snapshot.regular = S_ISREG(snapshot.status.st_mode) && start >= 0;
  if (!snapshot.regular) reader.CopyInto(CreateUnnamedTemporary());
  WalkInput(reader, pump, [&](int64_t, std::string_view code, std::string_view rest) {
    if (code == "A01") StorePoint(rest, table, separator);
  });
  if (snapshot.regular) {
    snapshot.file = reader.ReleaseFile();
    if (calls.lseek(snapshot.file.Get(), start, SEEK_SET) != start) {
      throw FileError(input_name, " を読み直せません", errno);
    }
  } else {
    reader.Close();
    snapshot.file = reader.ReleaseCopy();
  }
  pump.PumpWindowEvents();
  return snapshot;
}

// The second pass reads what the first gave back. The layers are written
// under temporary names and put in place only once all of them are complete
// and the input has proved unchanged; the warnings are told only then.
void WriteShapes(const std::string& input_name, InputSnapshot input, const std::string& output_name,
                 const std::optional<std::string>& projection, const PointTable& table,
                 char separator, ProgressLog& log, WarningLog& warning_log, EventPump& pump) {
  SimaLineReader reader;
  reader.Open(std::move(input.file));
  ReplacementSet files;
  OutputLayerSet layers(output_name, projection, files);
  RunWarnings warnings;
  PointWriter points(layers, warnings);
  LotAssembly lots(table, layers, warnings);
  WalkInput(reader, pump, [&](int64_t line_number, std::string_view code, std::string_view rest) {
    if (code == "A01") {
      points.WritePoint(rest, separator, line_number);
    } else if (code == "D00") {
      lots.StartLot(rest, line_number);
    } else if (code == "B01") {
      lots.AddLotVertex(rest, line_number);
    } else if (code == "D99") {
      lots.EndLot(line_number);
    }
  });
  if (input.regular) {
    UniqueFd file = reader.ReleaseFile();
    struct stat now;
    if (CurrentSystemCalls().fstat(file.Get(), &now) != 0) {
      throw FileError(input_name, " を読み直せません", errno);
    }
    CheckUnchanged(input, now, input_name);
    // Linux releases the descriptor even when close is interrupted.
    if (file.Close() != 0 && errno != EINTR) {
      throw EInOutError(EInOutError::NumberForErrno(errno), EInOutError::DescribeErrno(errno));
    }
  } else {
    reader.Close();
  }
  layers.Close();
  files.Commit();
  warnings.ReportTo(warning_log);
  layers.ReportCounts(log);
}

}  // namespace

bool ConversionRunning() { return run_under_way; }

void RunConversion(const std::string& input_name, const std::string& output_name, ProgressLog& log,
                   WarningLog& warnings, EventPump& pump, std::optional<int> epsg_code,
                   const RunEnvironment& environment) {
  // The run owns the caller's descriptor from here on, also when it fails.
  UniqueFd caller_input(environment.input_descriptor);
  RunMark mark;
  // The names and the separator are fixed for the whole run.
  const std::string input = input_name;
  const std::string output = output_name;
  CheckNames(input, output);
  const char separator = CurrentDecimalSeparator();
  // An unknown coordinate system stops the run before anything is read or
  // written.
  std::optional<std::string> projection;
  if (epsg_code) projection = EsriWktForEpsg(*epsg_code);
  const std::vector<std::string> layer_files = LayerFileNames(output);
  const OutputFolderLock lock(layer_files.front(), environment.wait_for_lock);
  RemoveStaleTemporaries(layer_files, lock.TakenAt());
  CheckNoLayerIsAFolder(output);
  PointTable table;
  InputSnapshot input_snapshot =
      LoadPointTable(input, caller_input.Release(), output, table, separator, pump);
  WriteShapes(input, std::move(input_snapshot), output, projection, table, separator, log, warnings,
              pump);
}

}  // namespace vastrel
