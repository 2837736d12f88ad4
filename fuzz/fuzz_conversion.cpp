// Fuzzes a whole conversion, with its files in memory (memory_files.h): the
// input is converted over the output of an earlier run. The run must end
// normally or raise a vastrel::Failure; any other exception, crash,
// sanitizer report or leak is a finding, and so is a run that leaves a file
// open or is still marked under way.
//
// A failed run must leave no log line and every file exactly as it was. A
// run that ends normally must have replaced the nine layer files, each layer
// holding as many shapes and rows as the log reported for it, and left
// nothing else behind.
//
// One input in four also makes one change to the files fail (a create, a
// write or a rename), at a point that its hash chooses.
#include <shapefil.h>
#include <stdlib.h>
#include <sys/prctl.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/conversion_run.h"
#include "engine/failures.h"
#include "engine/progress.h"
#include "engine/shapefile_output.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/memory_files.h"
#include "testing/recording.h"

namespace vastrel::fuzz {
namespace {

using testing::RecordingLog;
using testing::RecordingWarnings;

constexpr char kInput[] = "/survey/input.sim";
constexpr char kOutput[] = "/survey/out.shp";
constexpr char kEarlierSurvey[] =
    "A01,1,P,1,2,3\r\nA01,2,Q,4,5,6\r\nD00,1,L,1\r\nB01,1\r\nB01,2\r\nD99\r\n";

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

// shapelib's file functions, reading the files that `files_read_back`
// points to; shapelib 1.5's hooks carry no pointer of their caller's.
const std::map<std::string, std::string>* files_read_back = nullptr;

struct FileReadBack {
  const std::string& bytes;
  SAOffset position = 0;
};

FileReadBack& ReadBackOf(SAFile file) { return *reinterpret_cast<FileReadBack*>(file); }

SAHooks ReadBackHooks() {
  SAHooks hooks;
  SASetupDefaultHooks(&hooks);
  hooks.FOpen = [](const char* name, const char* access) -> SAFile {
    const auto found = files_read_back->find(name);
    if (std::string_view(access) != "rb" || found == files_read_back->end()) return nullptr;
    return reinterpret_cast<SAFile>(new FileReadBack{found->second});
  };
  hooks.FRead = [](void* data, SAOffset size, SAOffset count, SAFile file) -> SAOffset {
    FileReadBack& read = ReadBackOf(file);
    const SAOffset left = read.bytes.size() - std::min<SAOffset>(read.position, read.bytes.size());
    const SAOffset whole = size == 0 ? 0 : std::min(count, left / size);
    std::memcpy(data, read.bytes.data() + read.position, whole * size);
    read.position += whole * size;
    return whole;
  };
  hooks.FWrite = [](void*, SAOffset, SAOffset, SAFile) -> SAOffset { return 0; };
  hooks.FSeek = [](SAFile file, SAOffset offset, int whence) -> SAOffset {
    FileReadBack& read = ReadBackOf(file);
    read.position = offset + (whence == SEEK_CUR   ? read.position
                              : whence == SEEK_END ? read.bytes.size()
                                                   : 0);
    return 0;
  };
  hooks.FTell = [](SAFile file) { return ReadBackOf(file).position; };
  hooks.FFlush = [](SAFile) { return 0; };
  hooks.FClose = [](SAFile file) {
    delete &ReadBackOf(file);
    return 0;
  };
  return hooks;
}

// The shapes and rows that shapelib reads of layer `base` among `files`.
LayerCounts ReadBack(const std::map<std::string, std::string>& files, const std::string& base) {
  files_read_back = &files;
  SAHooks hooks = ReadBackHooks();
  LayerCounts counts;
  if (SHPHandle shapes = SHPOpenLL((base + ".shp").c_str(), "rb", &hooks)) {
    SHPGetInfo(shapes, &counts.shapes, nullptr, nullptr, nullptr);
    SHPClose(shapes);
  }
  if (DBFHandle table = DBFOpenLL((base + ".dbf").c_str(), "rb", &hooks)) {
    counts.rows = DBFGetRecordCount(table);
    DBFClose(table);
  }
  return counts;
}

void CheckLayers(const std::map<std::string, std::string>& files, std::string_view input,
                 const RecordingLog& log) {
  struct Expected {
    std::string_view label;
    std::string base;
  };
  const Expected layers[] = {{"画地面数:", "/survey/out"},
                             {"画地線数:", "/survey/out_lin"},
                             {"座標データ数:", "/survey/out_sym"}};
  if (log.lines.size() != 4 || log.lines[3] != "終了") {
    ReportFinding(input, "the log of a finished run is not three counts and 終了");
  }
  for (size_t i = 0; i < 3; ++i) {
    const long reported = CountOf(log.lines[i], layers[i].label);
    if (reported < 0) ReportFinding(input, "log line " + log.lines[i] + " is no count");
    const LayerCounts found = ReadBack(files, layers[i].base);
    if (found.shapes != reported || found.rows != reported) {
      ReportFinding(input, layers[i].base + ": " + std::to_string(found.shapes) + " shapes and " +
                               std::to_string(found.rows) + " rows, the log says " + log.lines[i]);
    }
  }
}

// The names of two folders' files that differ, for a finding.
std::string Difference(const std::map<std::string, std::string>& was,
                       const std::map<std::string, std::string>& is) {
  std::string names;
  for (const auto& [path, bytes] : was) {
    const auto found = is.find(path);
    if (found == is.end())
      names += " gone: " + path;
    else if (found->second != bytes)
      names += " changed: " + path;
  }
  for (const auto& [path, bytes] : is) {
    if (!was.contains(path)) names += " new: " + path;
  }
  return names;
}

struct Fixture {
  Fixture() {
    files.Reset({{"/survey/earlier.sim", kEarlierSurvey}});
    RecordingLog log;
    RecordingWarnings warnings;
    NoEventPump pump;
    RunConversion("/survey/earlier.sim", ShapefileOutput(kOutput), {log, warnings, pump},
                  {.env = files});
    earlier = files.Content();
  }
  MemoryFiles files;
  std::map<std::string, std::string> earlier;  // the earlier run's files and its input
};

}  // namespace
}  // namespace vastrel::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The point table is one large block, of which a run touches a few pages:
  // without huge pages each touch costs 4 KiB, not 2 MiB, of zeroing.
  prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vastrel::fuzz;
  static Fixture fixture;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::map<std::string, std::string> before = fixture.earlier;
  before[kInput] = std::string(input);
  fixture.files.Reset(before);
  const size_t hash = std::hash<std::string_view>()(input);
  constexpr int kErrors[] = {EIO, ENOSPC, EACCES};
  fixture.files.FailChange(hash % 4 == 0 ? static_cast<int>(hash / 4 % 40) + 1 : 0,
                           kErrors[hash / 160 % 3]);

  RecordingLog log;
  RecordingWarnings warnings;
  vastrel::NoEventPump pump;
  bool finished = false;
  try {
    vastrel::RunConversion(kInput, vastrel::ShapefileOutput(kOutput), {log, warnings, pump},
                           {.env = fixture.files});
    finished = true;
  } catch (const vastrel::Failure&) {
    if (!log.lines.empty()) ReportFinding(input, "a failed run wrote to the log");
    if (!warnings.lines.empty()) ReportFinding(input, "a failed run reported warnings");
  } catch (const std::exception& unexpected) {
    ReportFinding(input, std::string("not a Failure: ") + unexpected.what());
  }
  fixture.files.FailChange(0, 0);
  if (vastrel::ConversionRunning()) ReportFinding(input, "the run is still marked under way");
  if (fixture.files.OpenFiles() != 0) ReportFinding(input, "the run left a file open");
  const std::map<std::string, std::string> after = fixture.files.Content();
  if (!finished) {
    if (after != before) {
      ReportFinding(input, "a failed run changed the files:" + Difference(before, after));
    }
    return 0;
  }
  // Only the nine layer files may have changed, and all of them must exist.
  std::map<std::string, std::string> expected = after;
  for (const char* layer : {"out", "out_lin", "out_sym"}) {
    for (const char* extension : {".shp", ".shx", ".dbf"}) {
      const std::string path = std::string("/survey/") + layer + extension;
      if (!after.contains(path)) ReportFinding(input, path + " is missing");
      expected[path] = before.at(path);
    }
  }
  if (expected != before) {
    ReportFinding(input, "a run changed more than its layers:" + Difference(before, expected));
  }
  CheckLayers(after, input, log);
  return 0;
}
