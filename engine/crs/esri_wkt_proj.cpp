// The lookups of esri_wkt.h in PROJ's database, which is loaded at the first
// one (proj_library.h): the Linux build's.
#include <memory>

#include "engine/crs/coordinate_system.h"
#include "engine/crs/esri_wkt.h"
#include "engine/crs/proj_library.h"
#include "engine/failures.h"
#include "engine/messages.h"

namespace vastrel {
namespace {

struct ContextDeleter {
  void operator()(PJ_CONTEXT* context) const { Proj().context_destroy(context); }
};
struct ObjectDeleter {
  void operator()(PJ* object) const { Proj().destroy(object); }
};

// A PROJ context of its own, so that lookups share no state and PROJ prints
// nothing: failures are reported by the caller.
class ProjContext {
 public:
  ProjContext() : context_(Proj().context_create()) {
    if (context_ == nullptr) throw Failure(MessageText(Message::kProjNotInitialized));
    Proj().log_level(context_.get(), PJ_LOG_NONE);
  }
  PJ_CONTEXT* Get() const { return context_.get(); }

 private:
  std::unique_ptr<PJ_CONTEXT, ContextDeleter> context_;
};

using ProjObject = std::unique_ptr<PJ, ObjectDeleter>;

// The coordinate system of that EPSG code, or null.
ProjObject FindSystem(const ProjContext& context, int epsg_code) {
  const std::string code = std::to_string(epsg_code);
  return ProjObject(Proj().create_from_database(context.Get(), "EPSG", code.c_str(),
                                                PJ_CATEGORY_CRS,
                                                /*usePROJAlternativeGridNames=*/0,
                                                /*options=*/nullptr));
}

// What a system is when it is not projected: "EPSG:4326 (WGS 84, 地理座標系)".
std::optional<std::string> DescribeNonPlane(int epsg_code, const PJ* crs) {
  std::string kind;
  switch (Proj().get_type(crs)) {
    case PJ_TYPE_PROJECTED_CRS:
      return std::nullopt;
    case PJ_TYPE_GEOGRAPHIC_2D_CRS:
    case PJ_TYPE_GEOGRAPHIC_3D_CRS:
    case PJ_TYPE_GEOGRAPHIC_CRS:
      kind = MessageText(Message::kGeographicSystem);
      break;
    case PJ_TYPE_GEOCENTRIC_CRS:
      kind = MessageText(Message::kGeocentricSystem);
      break;
    case PJ_TYPE_VERTICAL_CRS:
      kind = MessageText(Message::kVerticalSystem);
      break;
    case PJ_TYPE_COMPOUND_CRS:
      kind = MessageText(Message::kCompoundSystem);
      break;
    default:
      kind = MessageText(Message::kOtherNonPlaneSystem);
      break;
  }
  const char* name = Proj().get_name(crs);
  return EpsgName(epsg_code) + " (" + (name != nullptr ? std::string(name) + ", " : "") + kind +
         ")";
}

}  // namespace

std::optional<std::string> NonPlaneSystem(int epsg_code) {
  const ProjContext context;
  const ProjObject crs = FindSystem(context, epsg_code);
  if (crs == nullptr) return std::nullopt;
  return DescribeNonPlane(epsg_code, crs.get());
}

std::string EsriWktFromProj(int epsg_code) {
  const ProjContext context;
  const ProjObject crs = FindSystem(context, epsg_code);
  if (crs == nullptr) {
    throw Failure(MessageText(Message::kUnknownEpsgCode, {EpsgName(epsg_code)}));
  }
  if (const std::optional<std::string> system = DescribeNonPlane(epsg_code, crs.get())) {
    throw Failure(MessageText(Message::kNotPlaneSystem, {*system}));
  }
  const char* const options[] = {"MULTILINE=NO", nullptr};
  // The text belongs to `crs` and lives as long as it does.
  const char* wkt = Proj().as_wkt(context.Get(), crs.get(), PJ_WKT1_ESRI, options);
  if (wkt == nullptr) {
    throw Failure(MessageText(Message::kNotEsriWritable, {EpsgName(epsg_code)}));
  }
  return wkt;
}

}  // namespace vastrel
