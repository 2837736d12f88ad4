// The three shapefile layers that one conversion writes.
//
//   <base>      closed lots, polygons
//   <base>_lin  open lots, polylines
//   <base>_sym  survey points, 3-D points
//
// <base> is the output name without its extension. Every layer is a
// .shp/.shx pair with a .dbf table whose columns carry Shift_JIS names and
// whose header declares code page 932 and carries the date of the run.
// Beside each layer stand a .cpg that names code page 932 and, when the run
// has a coordinate system, a .prj that holds it. Shape k and row k of a
// layer describe the same object.
#pragma once

#include <shapefil.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files/replacement_set.h"
#include "engine/progress.h"
#include "engine/shapefile/buffered_file.h"
#include "engine/shapefile/table_row.h"

namespace vastrel {

struct OutputLayer {
  SHPHandle ShapeHandle = nullptr;
  DBFHandle TableHandle = nullptr;
  int32_t RowCount = 0;   // objects written so far; the index of the next row
  std::string ShapePath;  // <layer>.shp, for messages
  TableRow Row;           // the row being filled, reused for every object
};

// The files that a run replaces or removes for the layers named after
// `output_name`: <base>.shp, <base>.shx, <base>.dbf, <base>.cpg, <base>.prj,
// then those of <base>_lin and <base>_sym.
std::vector<std::string> LayerFileNames(std::string_view output_name);

class OutputLayerSet {
 public:
  // Creates the layers' files anew as members of `files`, which puts them
  // in place of files of the same names when it is committed: the nine
  // files of shapelib, each table with its columns, a .cpg beside each layer
  // and, with `projection`, a .prj holding it. Without `projection`, .prj
  // files of the layer names go at the commit. Raises EInOutError naming the
  // file that cannot be created. `hooks` are the file functions every file
  // is written through; they must open the files of the current replacement
  // set by their temporaries, as the buffered ones do. `files` must outlive
  // the layer set. The files are written through `env`, whose date the
  // tables carry; it must outlive the layer set, which keeps `env`, `files`
  // and its watch in force for shapelib's file functions (ShapelibFiles)
  // for its lifetime.
  OutputLayerSet(Env& env, std::string_view output_name,
                 const std::optional<std::string>& projection, ReplacementSet& files,
                 const SAHooks& hooks = BufferedFileHooks());

  // Closes files still open as they stand, quietly: the walk ended early.
  ~OutputLayerSet();

  OutputLayerSet(const OutputLayerSet&) = delete;
  OutputLayerSet& operator=(const OutputLayerSet&) = delete;

  // Closes the layers' files. Raises EInOutError when one fails to reach the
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
  ShapelibFiles shapelib_files_;
  SAHooks hooks_;
};

}  // namespace vastrel
