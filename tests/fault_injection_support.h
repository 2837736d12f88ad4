// What the fault injection tests share (fault_injection_test.cpp, and on
// Linux fault_injection_posix_test.cpp): a survey large enough that every
// layer file outgrows its first block, its undisturbed conversion, and the
// names of the layer files.
#pragma once

#include <string>
#include <vector>

#include "engine/conversion_run.h"
#include "engine/shapefile_output.h"
#include "testing/test_support.h"

namespace vastrel::fault_injection {

// Converts `survey` in `folder`, as in.sim into out.shp, with nothing in
// the way: the layers a disturbed run must leave, or must not touch.
inline void ConvertUndisturbed(const testing::TempFolder& folder, const std::string& survey) {
  testing::WriteBytes(folder.Path("in.sim"), survey);
  testing::RecordingLog log;
  testing::RecordingWarnings warnings;
  NoEventPump pump;
  RunConversion(folder.Path("in.sim"), ShapefileOutput(folder.Path("out.shp")),
                {log, warnings, pump});
}

// 30,000 points and, after every tenth, a lot of 60 vertices, closed and
// open by turns: every point file and lot shape file outgrows its first
// block, so each is written while the points or the lots are.
inline std::string Survey() {
  constexpr int kPoints = 30'000;
  constexpr int kVertices = 60;
  std::string text;
  for (int n = 1; n <= kPoints; ++n) {
    text += "A01," + std::to_string(n) + ",P" + std::to_string(n) + "," + std::to_string(n) +
            ".125," + std::to_string(2 * n) + ".5,1.25\r\n";
    if (n % 10 != 0) continue;
    const bool closed = n % 20 == 0;
    text += "D00," + std::to_string(n / 10) + ",L" + std::to_string(n) + "," +
            (closed ? "1" : "2") + "\r\n";
    for (int v = 0; v < kVertices; ++v) {
      text += "B01," + std::to_string(1 + (n * 7 + v * 131) % kPoints) + "\r\n";
    }
    text += "D99\r\n";
  }
  return text;
}

inline const std::vector<std::string> kOutputFiles = testing::OutputFileNames("out");

}  // namespace vastrel::fault_injection
