// The three layers of a SIMA file, over the content that the dataset holds:
//
//   <base>      closed lots as polygons    画地番号, 画地名, 画地タイプ
//   <base>_lin  the other lots, polylines  the same three columns
//   <base>_sym  every point, 3-D points    点番号, 点名称, X, Y, Z
//
// with the columns of the layer schema (engine/layer_schema.h), in UTF-8.
// Feature ids count from 1 in file order. A layer reads each feature from
// the file when it is asked for; random access costs a seek at most, the
// count and the extent nothing. A spatial filter skips, unread, the lots and
// the blocks of 16 points whose bounds lie outside it; GDAL's own helpers
// then apply the filters exactly. Each pass over the features, and each
// feature asked for by its id, first checks that the file has not changed.
// The feature source and the spatial reference must outlive the layer. No
// method lets an exception out.
#pragma once

#include <ogrsf_frmts.h>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "engine/layer_schema.h"
#include "gdal/feature_source.h"

namespace vastrel::ogr_sima {

class SimaLayer : public OGRLayer, public OGRGetNextFeatureThroughRaw<SimaLayer> {
  DEFINE_GET_NEXT_FEATURE_THROUGH_RAW(SimaLayer)

 public:
  ~SimaLayer() override;

  OGRFeatureDefn* GetLayerDefn() override { return definition_; }
  void ResetReading() override {
    next_index_ = 0;
    pass_checked_ = false;
  }
  OGRFeature* GetFeature(GIntBig feature_id) override;
  OGRErr SetNextByIndex(GIntBig index) override;
  GIntBig GetFeatureCount(int force) override;
  OGRErr GetExtent(OGREnvelope* extent, int force) override;
  OGRErr GetExtent(int geometry_field, OGREnvelope* extent, int force) override;
  int TestCapability(const char* capability) override;

 protected:
  // `srs` may be null.
  SimaLayer(const std::string& name, OGRwkbGeometryType geometry_type, OGRSpatialReference* srs,
            FeatureSource& source, Layer layer, bool decode_names);

  // The fields of the layer schema's columns, named in UTF-8.
  void AddFields(std::span<const LayerColumn> columns);
  // A name for a string field: decoded to UTF-8, or the file's bytes.
  std::string FieldText(std::string_view bytes) const;
  // Sets the fields and the geometry of feature `index` (from 0).
  virtual void Fill(size_t index, OGRFeature& feature) = 0;

  FeatureSource& source_;
  const Layer layer_;

 private:
  OGRFeature* GetNextRawFeature();
  // The feature of `index`, or null after reporting a failure; with
  // `check_file`, after checking that the file has not changed.
  OGRFeature* Build(size_t index, bool check_file);
  bool Filtered() const { return m_poFilterGeom != nullptr || m_poAttrQuery != nullptr; }

  OGRFeatureDefn* definition_;
  size_t feature_count_;
  OGREnvelope extent_;  // of every geometry
  bool decode_names_;
  size_t next_index_ = 0;
  bool pass_checked_ = false;  // the file was checked since the pass began
};

class PointLayer final : public SimaLayer {
 public:
  PointLayer(const std::string& name, FeatureSource& source, OGRSpatialReference* srs,
             bool decode_names);

 private:
  void Fill(size_t index, OGRFeature& feature) override;
};

// `layer` is Layer::kPolygons or Layer::kPolylines.
class LotLayer final : public SimaLayer {
 public:
  LotLayer(const std::string& name, FeatureSource& source, Layer layer, OGRSpatialReference* srs,
           bool decode_names);

 private:
  void Fill(size_t index, OGRFeature& feature) override;
};

}  // namespace vastrel::ogr_sima
