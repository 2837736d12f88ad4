#include <dlfcn.h>

#include <string>

#include "engine/crs/proj_library.h"
#include "engine/failures.h"
#include "engine/messages.h"

namespace vastrel {
namespace {

// VASTREL_PROJ_SONAME is the name of the PROJ library the build was made
// against ("libproj.so.25"), set by the build.
class ProjLoader {
 public:
  ProjLoader() : handle_(dlopen(VASTREL_PROJ_SONAME, RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) {
      throw Failure(MessageText(Message::kProjNotLoaded, {dlerror()}));
    }
    Bind(library_.context_create, "proj_context_create");
    Bind(library_.context_destroy, "proj_context_destroy");
    Bind(library_.log_level, "proj_log_level");
    Bind(library_.create_from_database, "proj_create_from_database");
    Bind(library_.destroy, "proj_destroy");
    Bind(library_.get_type, "proj_get_type");
    Bind(library_.get_name, "proj_get_name");
    Bind(library_.as_wkt, "proj_as_wkt");
  }
  // Never unloaded: PROJ keeps thread-local state and handlers of its own.
  ProjLoader(const ProjLoader&) = delete;
  ProjLoader& operator=(const ProjLoader&) = delete;

  const ProjLibrary& Library() const { return library_; }

 private:
  template <typename Function>
  void Bind(Function& function, const char* name) {
    function = reinterpret_cast<Function>(dlsym(handle_, name));
    if (function == nullptr) {
      throw Failure(MessageText(Message::kProjLacks, {name}));
    }
  }

  void* handle_;
  ProjLibrary library_ = {};
};

}  // namespace

const ProjLibrary& Proj() {
  static const ProjLoader loader;
  return loader.Library();
}

}  // namespace vastrel
