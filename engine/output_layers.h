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
#include <vector>

#include "engine/buffered_file.h"
#include "engine/progress.h"
#include "engine/replacement_set.h"
#include "engine/table_row.h"

namespace vastrel {

struct OutputLayer {
  SHPHandle ShapeHandle = nullptr;
  DBFHandle TableHandle = nullptr;
  int32_t RowCount = 0;   // objects written so far; the index of the next row
  std::string ShapePath;  // <layer>.shp, for messages
  TableRow Row;           // the row being filled, reused for every object
};

// The nine files of the layers named after `output_name`, in the order
// they are created: <base>.shp, <base>.shx, <base>.dbf, then those of
// <base>_lin and <base>_sym.
std::vector<std::string> LayerFileNames(std::string_view output_name);

class OutputLayerSet {
 public:
  // Creates the nine files anew as members of `files`, which puts them in
  // place of files of the same names when it is committed; each table gets
  // its columns. Raises EInOutError naming the file that cannot be created.
  // `hooks` are the file functions shapelib writes through; they must open
  // the files of the current replacement set by their temporaries, as the
  // buffered ones do. `files` must outlive the layer set.
  OutputLayerSet(std::string_view output_name, ReplacementSet& files,
                 const SAHooks& hooks = BufferedFileHooks());

  // Closes files still open as they stand, quietly: the walk ended early.
  ~OutputLayerSet();

  OutputLayerSet(const OutputLayerSet&) = delete;
  OutputLayerSet& operator=(const OutputLayerSet&) = delete;

  // Closes the nine files. Raises EInOutError when one fails to reach the
  // disk.
  void Close();

  // Appends the three counts and "終了" to the log.
  void ReportCounts(ProgressLog& log) const;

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
