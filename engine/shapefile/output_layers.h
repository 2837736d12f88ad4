// The three shapefile layers that one conversion writes (layer_names.h):
// closed lots as polygons, open lots as polylines, survey points as 3-D
// points. Every layer is a .shp/.shx pair with a .dbf table whose columns
// carry Shift_JIS names and whose header declares code page 932 and carries
// the date of the run. Beside each layer stand a .cpg that names code page
// 932 and, when the run has a coordinate system, a .prj that holds it.
//
// The layer set is the run's writer for shapefiles (conversion_output.h): each feature becomes
// shape k and row k of its layer, in one call (layer_files.h), with the
// cells formatted as shapelib formats them (table_row.h). A value cut to fit
// its column is told to the CutValueReport.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/conversion_output.h"
#include "engine/files/env.h"
#include "engine/files/replacement_set.h"
#include "engine/layer_sink.h"
#include "engine/shapefile/layer_files.h"
#include "engine/shapefile/layer_names.h"
#include "engine/shapefile/table_row.h"

namespace vastrel {

class OutputLayerSet final : public OutputWriter {
 public:
  // Creates the layers' files anew as members of `files`, which puts them
  // in place of files of the same names when it is committed: the nine
  // shapefile files, each table with its columns, a .cpg beside each layer
  // and, with `projection`, a .prj holding it. Without `projection`, .prj
  // files of the layer names go at the commit. Raises EInOutError naming the
  // file that cannot be created. The files are written through `env`, whose
  // date the tables carry. `env`, `files` and `cuts` must outlive the layer
  // set; a layer set that goes without Close() leaves its files as they
  // stand, for `files` to remove.
  OutputLayerSet(Env& env, const LayerNames& names, const std::optional<std::string>& projection,
                 ReplacementSet& files, CutValueReport& cuts);

  OutputLayerSet(const OutputLayerSet&) = delete;
  OutputLayerSet& operator=(const OutputLayerSet&) = delete;

  // A point (x = the file's Y, y = its X, z = height, m = 0) and its row of
  // number, name, X, Y and Z; a lot as a polygon, its ring turned
  // clockwise, or a polyline, and its row of number, name and type. Each
  // raises EInOutError when a file cannot be written.
  void AddPoint(const PointFeature& point) override;
  void AddLot(const LotFeature& lot) override;
  // Closes the points' files and, when they are large, starts them on their
  // way to the disk (ReplacementSet::SyncAhead) while the lots are written.
  // Raises EInOutError as Close() does.
  void EndPoints() override;

  // Closes the lots' files. Raises EInOutError when one fails to reach the
  // disk.
  void Close() override;

 private:
  // Tells the CutValueReport of each value of `row` that was cut; `as_read`
  // holds the row's values as the file gave them.
  void ReportCuts(const TableRow& row, int64_t line_number,
                  std::initializer_list<std::string_view> as_read);

  ReplacementSet& files_;
  CutValueReport& cuts_;
  const std::string points_name_;
  LayerFiles polygons_, lines_, points_;
  // A closed lot's ring, turned clockwise.
  std::vector<double> ring_x_, ring_y_;
};

}  // namespace vastrel
