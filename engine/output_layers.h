// The three shapefile layers that one conversion writes.
//
//   <base>      closed lots, polygons
//   <base>_lin  open lots, polylines
//   <base>_sym  survey points, 3-D points
//
// <base> is the output name without its extension. Every layer is a
// .shp/.shx pair with a .dbf table whose columns carry Shift_JIS names and
// whose header declares code page 932. Shape k and row k of a layer describe
// the same object.
#pragma once

#include <shapefil.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/buffered_file.h"
#include "engine/progress.h"
#include "engine/table_row.h"

namespace vastrel {

struct OutputLayer {
  SHPHandle ShapeHandle = nullptr;
  DBFHandle TableHandle = nullptr;
  int32_t RowCount = 0;   // objects written so far; the index of the next row
  std::string ShapePath;  // <layer>.shp, for messages
  TableRow Row;           // the row being filled, reused for every object
};

class OutputLayerSet {
 public:
  // Creates the six files anew, replacing files of the same names, each
  // table with its columns. Raises EInOutError naming the file that cannot
  // be created. `hooks` are the file functions shapelib writes through.
  explicit OutputLayerSet(std::string_view output_name, const SAHooks& hooks = BufferedFileHooks());

  // Closes files still open as they stand, quietly: the walk ended early.
  ~OutputLayerSet();

  OutputLayerSet(const OutputLayerSet&) = delete;
  OutputLayerSet& operator=(const OutputLayerSet&) = delete;

  // Closes the six files, then appends the three counts and "終了" to the
  // log. Raises EInOutError when a file fails to reach the disk; the log is
  // then left as it was.
  void Close(ProgressLog& log);

  // Appends a shape to `layer`; raises EInOutError when it cannot be written.
  void AppendShape(OutputLayer& layer, SHPObject* shape) const;

  // Raises EInOutError when a write to any of the files has failed.
  void ThrowIfWriteFailed() const { watch_.ThrowIfFailed(); }

  OutputLayer LotPolygonLayer;
  OutputLayer LotLineLayer;
  OutputLayer PointLayer;

 private:
  void CloseFiles();

  FileFailureWatch watch_;
  SAHooks hooks_;
};

}  // namespace vastrel
