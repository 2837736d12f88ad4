#include "engine/conversion_run.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <string_view>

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

// An unnamed file in the temporary folder, for the copy of an input that
// can be read only once.
UniqueFd CreateUnnamedTemporary() {
  const char* folder = getenv("TMPDIR");
  if (folder == nullptr || *folder == '\0') folder = "/tmp";
  UniqueFd file(CurrentSystemCalls().open(folder, O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600));
  if (!file.IsOpen()) throw FileError(folder, " に入力の写しを作成できません", errno);
  return file;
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

// The first pass. An input that is not a regular file (a pipe, a terminal)
// can be read only once: the pass gives back a copy of what it read.
UniqueFd LoadPointTable(const std::string& input_name, const std::string& output_name,
                        PointTable& table, char separator, EventPump& pump) {
  SimaLineReader reader;
  OpenInput(reader, input_name);
  CheckNotAnOutput(reader, input_name, output_name);
  if (!S_ISREG(reader.Status().st_mode)) reader.CopyInto(CreateUnnamedTemporary());
  WalkInput(reader, pump, [&](int64_t, std::string_view code, std::string_view rest) {
    if (code == "A01") StorePoint(rest, table, separator);
  });
  reader.Close();
  pump.PumpWindowEvents();
  return reader.ReleaseCopy();
}

// The second pass reads the copy of the first, if there is one. The layers
// are written under temporary names and put in place only once all of them
// are complete; the warnings are told only then.
void WriteShapes(const std::string& input_name, UniqueFd input_copy, const std::string& output_name,
                 const std::optional<std::string>& projection, const PointTable& table,
                 char separator, ProgressLog& log, WarningLog& warning_log, EventPump& pump) {
  SimaLineReader reader;
  if (input_copy.IsOpen()) {
    reader.Open(std::move(input_copy));
  } else {
    OpenInput(reader, input_name);
  }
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
  reader.Close();
  layers.Close();
  files.Commit();
  warnings.ReportTo(warning_log);
  layers.ReportCounts(log);
}

}  // namespace

bool ConversionRunning() { return run_under_way; }

void RunConversion(const std::string& input_name, const std::string& output_name, ProgressLog& log,
                   WarningLog& warnings, EventPump& pump, std::optional<int> epsg_code) {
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
  PointTable table;
  UniqueFd input_copy = LoadPointTable(input, output, table, separator, pump);
  WriteShapes(input, std::move(input_copy), output, projection, table, separator, log, warnings,
              pump);
}

}  // namespace vastrel
