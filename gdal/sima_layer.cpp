/*
 * Serves features to GDAL by index: sequential reads and lookups by id both end in Build, which
 * lets the subclass's Fill read one record from the source and turns an exception into a reported
 * error and a null result. Reading and jumping share the cursor next_index_, and pass_checked_
 * limits the check for a changed file to the first feature of a pass. The count and the extent are
 * taken once, at construction. Fill sets fields by number, so it depends on the order of the
 * columns the constructors add.
 */
#include "gdal/sima_layer.h"

#include <memory>
#include <new>

#include "gdal/gdal_errors.h"

namespace vastrel::ogr_sima {

SimaLayer::SimaLayer(const std::string& name, OGRwkbGeometryType geometry_type,
                     OGRSpatialReference* srs, FeatureSource& source, Layer layer,
                     bool decode_names)
    : source_(source),
      layer_(layer),
      definition_(new OGRFeatureDefn(name.c_str())),
      feature_count_(source.Count(layer)),
      decode_names_(decode_names) {
  // Without geometries extent_ stays uninitialised, which is how GetExtent knows to fail.
  if (const MapExtent& extent = source.Extent(layer); !extent.Empty()) {
    extent_.Merge(extent.min_x, extent.min_y);
    extent_.Merge(extent.max_x, extent.max_y);
  }
  SetDescription(definition_->GetName());
  // A new definition starts with no references; this one is the layer's own, given back in the
  // destructor, while features hold theirs.
  definition_->Reference();
  definition_->SetGeomType(geometry_type);
  definition_->GetGeomFieldDefn(0)->SetSpatialRef(srs);
}

SimaLayer::~SimaLayer() { definition_->Release(); }

void SimaLayer::AddFields(std::span<const LayerColumn> columns) {
  for (const LayerColumn& column : columns) {
    const OGRFieldType type = column.value == ColumnValue::kInteger ? OFTInteger
                              : column.value == ColumnValue::kReal  ? OFTReal
                                                                    : OFTString;
    OGRFieldDefn field(column.utf8_name, type);
    // The values are given as read, unrounded.
    field.SetWidth(column.read_width);
    field.SetPrecision(column.read_decimals);
    definition_->AddFieldDefn(&field);
  }
}

std::string SimaLayer::FieldText(std::string_view bytes) const {
  return decode_names_ ? DecodeName(bytes) : std::string(bytes);
}

OGRFeature* SimaLayer::Build(size_t index, bool check_file) {
  try {
    if (check_file) source_.CheckUnchanged();
    auto feature = std::make_unique<OGRFeature>(definition_);
    // Ids run one ahead of indices: index 0 has id 1, and GetFeature takes the 1 off again.
    feature->SetFID(static_cast<GIntBig>(index) + 1);
    Fill(index, *feature);
    if (OGRGeometry* geometry = feature->GetGeometryRef()) {
      geometry->assignSpatialReference(GetSpatialRef());
    }
    // Until here the feature is owned locally, so an exception from Fill frees it.
    return feature.release();
  } catch (...) {
    ReportCurrentException(GetName());
    return nullptr;
  }
}

OGRFeature* SimaLayer::GetNextRawFeature() {
  if (m_poFilterGeom != nullptr) {
    const MapExtent area{m_sFilterEnvelope.MinX, m_sFilterEnvelope.MinY, m_sFilterEnvelope.MaxX,
                         m_sFilterEnvelope.MaxY};
    // The filter's envelope only moves the cursor on to the next candidate; a result at or past
    // the count ends the pass.
    next_index_ = source_.NextInArea(layer_, next_index_, area);
  }
  if (next_index_ >= feature_count_) return nullptr;
  const bool check_file = !pass_checked_;
  pass_checked_ = true;
  // The cursor advances even when Build fails, so the next call tries the following feature.
  return Build(next_index_++, check_file);
}

OGRFeature* SimaLayer::GetFeature(GIntBig feature_id) {
  // Id 0 must be refused here: it would pass the upper bound, then wrap round to a huge index when
  // 1 is subtracted.
  if (feature_id < 1 || static_cast<size_t>(feature_id) > feature_count_) return nullptr;
  return Build(static_cast<size_t>(feature_id) - 1, true);
}

OGRErr SimaLayer::SetNextByIndex(GIntBig index) {
  // Under a filter the index counts only matching features, so the base class has to walk through
  // them.
  if (Filtered()) return OGRLayer::SetNextByIndex(index);
  // An index equal to the count is accepted and puts the cursor at the end: with 5 features, 5
  // succeeds and the next read gives null, while 6 fails.
  if (index < 0 || static_cast<size_t>(index) > feature_count_) return OGRERR_FAILURE;
  next_index_ = static_cast<size_t>(index);
  pass_checked_ = false;
  return OGRERR_NONE;
}

GIntBig SimaLayer::GetFeatureCount(int force) {
  if (Filtered()) return OGRLayer::GetFeatureCount(force);
  return static_cast<GIntBig>(feature_count_);
}

OGRErr SimaLayer::GetExtent(OGREnvelope* extent, int) {
  if (!extent_.IsInit()) return OGRERR_FAILURE;
  *extent = extent_;
  return OGRERR_NONE;
}

OGRErr SimaLayer::GetExtent(int geometry_field, OGREnvelope* extent, int force) {
  if (geometry_field != 0) return OGRLayer::GetExtent(geometry_field, extent, force);
  return GetExtent(extent, force);
}

int SimaLayer::TestCapability(const char* capability) {
  if (EQUAL(capability, OLCRandomRead) || EQUAL(capability, OLCFastGetExtent) ||
      EQUAL(capability, OLCFastSpatialFilter)) {
    return TRUE;
  }
  // Both fall back to the base class's walk once a filter is set, so they are fast only without
  // one.
  if (EQUAL(capability, OLCFastFeatureCount) || EQUAL(capability, OLCFastSetNextByIndex)) {
    return !Filtered();
  }
  if (EQUAL(capability, OLCStringsAsUTF8)) return decode_names_;
  if (EQUAL(capability, OLCZGeometries)) return OGR_GT_HasZ(definition_->GetGeomType());
  return FALSE;
}

PointLayer::PointLayer(const std::string& name, FeatureSource& source, OGRSpatialReference* srs,
                       bool decode_names)
    : SimaLayer(name, wkbPoint25D, srs, source, Layer::kPoints, decode_names) {
  AddFields(kPointColumns);
}

void PointLayer::Fill(size_t index, OGRFeature& feature) {
  const PointValues point = source_.ReadPoint(index);
  feature.SetField(0, point.number);
  feature.SetField(1, FieldText(point.name).c_str());
  feature.SetField(2, point.x);
  feature.SetField(3, point.y);
  feature.SetField(4, point.z);
  // Map x is the file's Y value, map y its X value.
  feature.SetGeometryDirectly(new OGRPoint(point.y, point.x, point.z));
}

LotLayer::LotLayer(const std::string& name, FeatureSource& source, Layer layer,
                   OGRSpatialReference* srs, bool decode_names)
    : SimaLayer(name, layer == Layer::kPolygons ? wkbPolygon : wkbLineString, srs, source, layer,
                decode_names) {
  AddFields(kLotColumns);
}

void LotLayer::Fill(size_t index, OGRFeature& feature) {
  const LotValues lot = source_.ReadLot(layer_, index);
  feature.SetField(0, lot.number);
  feature.SetField(1, FieldText(lot.name).c_str());
  feature.SetField(2, lot.type);
  // A lot without vertices keeps its row with a null geometry.
  if (lot.vertices.empty()) return;
  const bool closed = layer_ == Layer::kPolygons;
  // A ring is also a line string, so one loop fills either; the cast to OGRLinearRing below is
  // valid only because `closed` chose the ring here.
  std::unique_ptr<OGRLineString> line(closed ? new OGRLinearRing : new OGRLineString);
  // Sized once up front; FALSE skips zeroing the new points, as the loop sets every one.
  line->setNumPoints(static_cast<int>(lot.vertices.size()), FALSE);
  for (size_t i = 0; i < lot.vertices.size(); ++i) {
    // Vertices go in as they come, without the swap of x and y that PointLayer makes.
    line->setPoint(static_cast<int>(i), lot.vertices[i].x, lot.vertices[i].y);
  }
  if (!closed) {
    feature.SetGeometryDirectly(line.release());
    return;
  }
  auto polygon = std::make_unique<OGRPolygon>();
  polygon->addRingDirectly(static_cast<OGRLinearRing*>(line.release()));
  feature.SetGeometryDirectly(polygon.release());
}

}  // namespace vastrel::ogr_sima
