// The three shapefile layers that one conversion writes (layer_names.h):
// closed lots as polygons, open lots as polylines, survey points as 3-D
// points. Every layer is a .shp/.shx pair with a .dbf table whose columns
// carry Shift_JIS names and whose header declares code page 932 and carries
// the date of the run. Beside each layer stand a .cpg that names code page
// 932 and, when the run has a coordinate system, a .prj that holds it.
//
// The layer set is the run's LayerSink for shapefiles: each feature becomes
// shape k and row k of its layer, in one place, with the cells formatted as
// shapelib formats them (table_row.h). shapelib writes the lots' layers; the
// points' layer, which holds most of the records, is written in blocks of
// its own (point_layer_files.h) with the same bytes. A value cut to fit its
// column is told to the CutValueReport.
#pragma once

#include <shapefil.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "engine/files/env.h"
#include "engine/files/replacement_set.h"
#include "engine/layer_sink.h"
#include "engine/progress.h"
#include "engine/shapefile/buffered_file.h"
#include "engine/shapefile/layer_names.h"
#include "engine/shapefile/point_layer_files.h"
#include "engine/shapefile/shape_object.h"
#include "engine/shapefile/table_row.h"

namespace vastrel {

// The files of one layer, as the layer set keeps them.
struct ShapefileLayer {
  SHPHandle shapes = nullptr;
  DBFHandle table = nullptr;
  int32_t count = 0;       // features written so far; the index of the next
  std::string shape_path;  // <layer>.shp, for messages
  TableRow row;            // the row being filled, reused for every feature
};

class OutputLayerSet final : public LayerSink {
 public:
  // Creates the layers' files anew as members of `files`, which puts them
  // in place of files of the same names when it is committed: the nine
  // shapefile files, each table with its columns, a .cpg beside each layer
  // and, with `projection`, a .prj holding it. Without `projection`, .prj
  // files of the layer names go at the commit. Raises EInOutError naming the
  // file that cannot be created. `hooks` are the file functions that the
  // lots' layers and the .cpg and .prj files are written through; they must
  // open the files of the ShapelibFiles in force by their temporaries, as
  // the buffered ones do. The files are
  // written through `env`, whose date the tables carry. `env`, `files` and
  // `cuts` must outlive the layer set, which keeps `env`, `files` and its
  // watch in force for shapelib's file functions for its lifetime.
  OutputLayerSet(Env& env, const LayerNames& names, const std::optional<std::string>& projection,
                 ReplacementSet& files, CutValueReport& cuts,
                 const SAHooks& hooks = BufferedFileHooks());

  // Closes files still open as they stand, quietly: the walk ended early.
  ~OutputLayerSet() override;

  OutputLayerSet(const OutputLayerSet&) = delete;
  OutputLayerSet& operator=(const OutputLayerSet&) = delete;

  // A point (x = the file's Y, y = its X, z = height, m = 0) and its row of
  // number, name, X, Y and Z; a lot as a polygon or a polyline and its row of
  // number, name and type. Each raises EInOutError when a file cannot be
  // written.
  void AddPoint(const PointFeature& point) override;
  void AddLot(const LotFeature& lot) override;
  // Closes the points' files and, when they are large, starts them on their
  // way to the disk (ReplacementSet::SyncAhead) while the lots are written.
  // Raises EInOutError as Close() does.
  void EndPoints() override;

  // Closes the layers' files. Raises EInOutError when one fails to reach the
  // disk.
  void Close();

  // Appends the three counts and "終了" to the log.
  void ReportCounts(ProgressLog& log) const;

 private:
  // Tells the CutValueReport of each value of `row` that was cut; `as_read`
  // holds the row's values as the file gave them.
  void ReportCuts(const TableRow& row, int64_t line_number,
                  std::initializer_list<std::string_view> as_read);
  // Writes `shape` and the row filled in `layer`: shape k and row k.
  void Append(ShapefileLayer& layer, SHPObject* shape);
  static void CloseLayer(ShapefileLayer& layer);
  void CloseFiles();

  FileFailureWatch watch_;
  ShapelibFiles shapelib_files_;
  SAHooks hooks_;
  ReplacementSet& files_;
  CutValueReport& cuts_;
  const std::string points_name_;
  ShapefileLayer polygons_, lines_;
  std::optional<PointLayerFiles> points_;  // made in place in the constructor
};

}  // namespace vastrel
