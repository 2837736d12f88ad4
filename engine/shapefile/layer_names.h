// The names of the three layers that one output name stands for, computed
// once:
//
//   <base>      closed lots, polygons
//   <base>_lin  open lots, polylines
//   <base>_sym  survey points, 3-D points
//
// <base> is the output name without its extension (ChangeExtension). Each
// layer is the files <layer>.shp, .shx and .dbf, with a .cpg and a .prj
// beside them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vastrel {

class LayerNames {
 public:
  explicit LayerNames(std::string_view output_name);

  // The output name without its extension.
  const std::string& Base() const { return base_; }
  // <base>, <base>_lin and <base>_sym, without an extension.
  const std::string& Polygons() const { return polygons_; }
  const std::string& Lines() const { return lines_; }
  const std::string& Points() const { return points_; }

  // Every file a run replaces or removes, layer by layer: .shp, .shx, .dbf,
  // .cpg, .prj of <base>, then of <base>_lin and <base>_sym.
  const std::vector<std::string>& Files() const { return files_; }

  // A layer's shapes, their index and its table.
  static constexpr const char* kShapeExtension = ".shp";
  static constexpr const char* kIndexExtension = ".shx";
  static constexpr const char* kTableExtension = ".dbf";
  static constexpr const char* kShapelibExtensions[] = {kShapeExtension, kIndexExtension,
                                                        kTableExtension};
  static constexpr const char* kCodePageExtension = ".cpg";
  static constexpr const char* kProjectionExtension = ".prj";

 private:
  std::string base_, polygons_, lines_, points_;
  std::vector<std::string> files_;
};

}  // namespace vastrel
