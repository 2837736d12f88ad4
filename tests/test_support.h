// Fixtures shared by the engine tests: a recording log, pumps and shapelib
// read-back helpers, besides the scratch files.
#pragma once

#include <shapefil.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/progress.h"
#include "tests/scratch_files.h"

namespace vastrel::testing {

class RecordingLog final : public ProgressLog {
 public:
  void Append(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

class RecordingWarnings final : public WarningLog {
 public:
  void Report(const std::vector<std::string>& warnings) override {
    lines.insert(lines.end(), warnings.begin(), warnings.end());
    ++reports;
  }
  std::vector<std::string> lines;
  int reports = 0;
};

// A pump that runs a callback on a chosen call (counting from 1).
class CallbackPump final : public EventPump {
 public:
  CallbackPump(int on_call, std::function<void()> action)
      : on_call_(on_call), action_(std::move(action)) {}
  void PumpWindowEvents() override {
    if (++calls_ == on_call_) action_();
  }
  int Calls() const { return calls_; }

 private:
  int on_call_;
  std::function<void()> action_;
  int calls_ = 0;
};

struct Vertex {
  double x, y, z, m;
  bool operator==(const Vertex&) const = default;
};

struct Shape {
  int type;
  std::vector<Vertex> vertices;
};

// A layer read back with shapelib: its shapes and the raw bytes of its cells
// (fixed width, padded as stored).
struct Layer {
  int shape_type = 0;
  std::vector<Shape> shapes;
  std::vector<std::vector<std::string>> cells;
  std::vector<std::string> column_names;
  unsigned char language_driver = 0;
};

// Reads <base>.shp/.shx/.dbf; fails the test when they cannot be opened.
Layer ReadLayer(const std::string& base);

// The cell as stored, without the padding blanks on its right (and for a
// number column, without those on its left).
std::string Trimmed(const std::string& cell);

// The names of the files a run writes for the output base name `base`,
// sorted: the nine layer files, the three .cpg and, `with_prj`, the three
// .prj.
std::vector<std::string> OutputFileNames(std::string_view base, bool with_prj = false);

// What a shell command printed and how it ended.
struct CommandResult {
  int exit_code;  // -1 when it did not exit normally
  std::string out;
  std::string err;
};

// Runs `command` through the shell.
CommandResult RunCommand(const std::string& command);

// Compiles a German locale, whose decimal separator is ',', from the
// system's locale sources into `folder` with localedef, installing nothing;
// gives its name. It is found with LOCPATH set to the folder. Fails the test
// when localedef fails.
std::string CompileCommaLocale(const TempFolder& folder);

}  // namespace vastrel::testing
