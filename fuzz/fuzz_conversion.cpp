// Fuzzes a whole conversion: the input is written as a SIMA file and
// converted in a fresh folder. The run must end normally or raise a
// vastrel::Failure; any other exception, crash, sanitizer report or leak is a
// finding, and so is a run that leaves one of its files open or, after a
// failure, anything in the log or a warning.
//
// After a normal end the three layers are read back with shapelib: each must
// hold as many shapes and rows as the log reported for it.
#include <shapefil.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/conversion_run.h"
#include "engine/failures.h"
#include "engine/progress.h"
#include "fuzz/fuzz_support.h"

namespace vastrel::fuzz {
namespace {

class RecordingLog final : public ProgressLog {
 public:
  void Append(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

class RecordingWarnings final : public WarningLog {
 public:
  void Report(const std::vector<std::string>& warnings) override { count += warnings.size(); }
  size_t count = 0;
};

// A file in `folder` that this process still holds open, or "" when none.
std::string OpenFileIn(const std::filesystem::path& folder) {
  const std::string prefix = folder.string() + "/";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), error);
    if (!error && target.string().starts_with(prefix)) return target.string();
  }
  return "";
}

// The count of a log line "<label>N", or -1 when the line is not of that form.
long CountOf(const std::string& line, std::string_view label) {
  if (!line.starts_with(label) || line.size() == label.size()) return -1;
  const std::string digits = line.substr(label.size());
  if (digits.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stol(digits);
}

struct LayerCounts {
  int shapes = -1;
  int rows = -1;
};

LayerCounts ReadBack(const std::string& base) {
  LayerCounts counts;
  if (SHPHandle shapes = SHPOpen((base + ".shp").c_str(), "rb")) {
    SHPGetInfo(shapes, &counts.shapes, nullptr, nullptr, nullptr);
    SHPClose(shapes);
  }
  if (DBFHandle table = DBFOpen((base + ".dbf").c_str(), "rb")) {
    counts.rows = DBFGetRecordCount(table);
    DBFClose(table);
  }
  return counts;
}

void CheckLayers(std::string_view input, const TempFolder& folder, const RecordingLog& log) {
  struct Expected {
    std::string_view label;
    std::string base;
  };
  const Expected layers[] = {{"画地面数:", folder.Path("out")},
                             {"画地線数:", folder.Path("out_lin")},
                             {"座標データ数:", folder.Path("out_sym")}};
  if (log.lines.size() != 4 || log.lines[3] != "終了") {
    ReportFinding(input, "the log of a finished run is not three counts and 終了");
  }
  for (size_t i = 0; i < 3; ++i) {
    const long reported = CountOf(log.lines[i], layers[i].label);
    if (reported < 0) ReportFinding(input, "log line " + log.lines[i] + " is no count");
    const LayerCounts found = ReadBack(layers[i].base);
    if (found.shapes != reported || found.rows != reported) {
      ReportFinding(input, layers[i].base + ": " + std::to_string(found.shapes) + " shapes and " +
                               std::to_string(found.rows) + " rows, the log says " + log.lines[i]);
    }
  }
}

}  // namespace
}  // namespace vastrel::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The decimal separator comes from the locale the environment names.
  setenv("LC_ALL", "C", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vastrel::fuzz;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  TempFolder folder;
  const std::string input_path = folder.Path("input.sim");
  WriteBytes(input_path, input);

  RecordingLog log;
  RecordingWarnings warnings;
  vastrel::NoEventPump pump;
  bool finished = false;
  try {
    vastrel::RunConversion(input_path, folder.Path("out.shp"), log, warnings, pump);
    finished = true;
  } catch (const vastrel::Failure&) {
    if (!log.lines.empty()) ReportFinding(input, "a failed run wrote to the log");
    if (warnings.count != 0) ReportFinding(input, "a failed run reported warnings");
  } catch (const std::exception& unexpected) {
    ReportFinding(input, std::string("not a Failure: ") + unexpected.what());
  }
  if (vastrel::ConversionRunning()) ReportFinding(input, "the run is still marked under way");
  const std::string open_file = OpenFileIn(folder.Root());
  if (!open_file.empty()) ReportFinding(input, "the run left " + open_file + " open");
  if (finished) CheckLayers(input, folder, log);
  return 0;
}
