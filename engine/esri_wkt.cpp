#include "engine/esri_wkt.h"

#include <proj.h>

#include <memory>

#include "engine/coordinate_system.h"
#include "engine/failures.h"

namespace vastrel {
namespace {

struct ContextDeleter {
  void operator()(PJ_CONTEXT* context) const { proj_context_destroy(context); }
};
struct ObjectDeleter {
  void operator()(PJ* object) const { proj_destroy(object); }
};

// A PROJ context of its own, so that lookups share no state and PROJ prints
// nothing: failures are reported by the caller.
class ProjContext {
 public:
  ProjContext() : context_(proj_context_create()) {
    if (context_ == nullptr) throw Failure("PROJ を初期化できません");
    proj_log_level(context_.get(), PJ_LOG_NONE);
  }
  PJ_CONTEXT* Get() const { return context_.get(); }

 private:
  std::unique_ptr<PJ_CONTEXT, ContextDeleter> context_;
};

}  // namespace

std::string EsriWktForEpsg(int epsg_code) {
  const ProjContext context;
  const std::string code = std::to_string(epsg_code);
  const std::unique_ptr<PJ, ObjectDeleter> crs(proj_create_from_database(
      context.Get(), "EPSG", code.c_str(), PJ_CATEGORY_CRS, /*usePROJAlternativeGridNames=*/0,
      /*options=*/nullptr));
  if (crs == nullptr) {
    throw Failure(EpsgName(epsg_code) + " は PROJ の座標系データベースにありません");
  }
  const char* const options[] = {"MULTILINE=NO", nullptr};
  // The text belongs to `crs` and lives as long as it does.
  const char* wkt = proj_as_wkt(context.Get(), crs.get(), PJ_WKT1_ESRI, options);
  if (wkt == nullptr) throw Failure(EpsgName(epsg_code) + " は ESRI 形式の .prj に書けません");
  return wkt;
}

}  // namespace vastrel
