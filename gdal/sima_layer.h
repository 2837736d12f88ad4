// The three layers of a SIMA file, over the content that the dataset holds:
//
//   <base>      closed lots as polygons    画地番号, 画地名, 画地タイプ
//   <base>_lin  the other lots, polylines  the same three columns
//   <base>_sym  every point, 3-D points    点番号, 点名称, X, Y, Z
//
// with the names, widths and order of the shapefile layers' columns.
// Feature ids count from 1 in file order. A layer reads its features from
// memory: random access, the count and the extent cost nothing; GDAL's own
// helpers apply the spatial and attribute filters. The content and the
// spatial reference must outlive the layer. No method lets an exception out.
#pragma once

#include <ogrsf_frmts.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "gdal/sima_content.h"

namespace vastrel::ogr_sima {

class SimaLayer : public OGRLayer, public OGRGetNextFeatureThroughRaw<SimaLayer> {
  DEFINE_GET_NEXT_FEATURE_THROUGH_RAW(SimaLayer)

 public:
  ~SimaLayer() override;

  OGRFeatureDefn* GetLayerDefn() override { return definition_; }
  void ResetReading() override { next_index_ = 0; }
  OGRFeature* GetFeature(GIntBig feature_id) override;
  OGRErr SetNextByIndex(GIntBig index) override;
  GIntBig GetFeatureCount(int force) override;
  OGRErr GetExtent(OGREnvelope* extent, int force) override;
  OGRErr GetExtent(int geometry_field, OGREnvelope* extent, int force) override;
  int TestCapability(const char* capability) override;

 protected:
  // `srs` may be null.
  SimaLayer(const std::string& name, OGRwkbGeometryType geometry_type, OGRSpatialReference* srs,
            size_t feature_count, bool decode_names);

  void AddField(const char* name, OGRFieldType type, int width, int precision = 0);
  // A name for a string field: decoded to UTF-8, or the file's bytes.
  std::string FieldText(std::string_view bytes) const;
  // Sets the fields and the geometry of feature `index` (from 0).
  virtual void Fill(size_t index, OGRFeature& feature) const = 0;

  OGREnvelope extent_;  // of every geometry; set by the subclass

 private:
  OGRFeature* GetNextRawFeature();
  // The feature of `index`, or null after reporting a failure.
  OGRFeature* Build(size_t index);
  bool Filtered() const { return m_poFilterGeom != nullptr || m_poAttrQuery != nullptr; }

  OGRFeatureDefn* definition_;
  size_t feature_count_;
  bool decode_names_;
  size_t next_index_ = 0;
};

class PointLayer final : public SimaLayer {
 public:
  PointLayer(const std::string& name, const SimaContent& content, OGRSpatialReference* srs,
             bool decode_names);

 private:
  void Fill(size_t index, OGRFeature& feature) const override;
  const SimaContent& content_;
};

class LotLayer final : public SimaLayer {
 public:
  LotLayer(const std::string& name, const LotList& lots, bool closed, OGRSpatialReference* srs,
           bool decode_names);

 private:
  void Fill(size_t index, OGRFeature& feature) const override;
  const LotList& lots_;
  bool closed_;
};

}  // namespace vastrel::ogr_sima
