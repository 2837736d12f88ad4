// What the GoogleTest suites share: shapelib read-back helpers, a compiled
// locale and the message of an expected failure, besides what the fuzz
// targets share with them (scratch files, commands, recording hosts).
#pragma once

#include <gtest/gtest.h>
#include <shapefil.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "testing/command.h"
#include "testing/failure_message.h"
#include "testing/recording.h"
#include "testing/scratch_files.h"

namespace vastrel::testing {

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

// Compiles a German locale, whose decimal separator is ',', from the
// system's locale sources into `folder` with localedef, installing nothing;
// gives its name. It is found with LOCPATH set to the folder. Fails the test
// when localedef fails.
std::string CompileCommaLocale(const TempFolder& folder);

}  // namespace vastrel::testing
