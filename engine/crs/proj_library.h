// PROJ, loaded at the first lookup of a coordinate system rather than at
// program start: a conversion without a .prj never pays for loading PROJ and
// the libraries beneath it. The library stays loaded until the program ends.
#pragma once

#include <proj.h>

namespace vastrel {

// The PROJ functions that the .prj text needs.
struct ProjLibrary {
  decltype(&proj_context_create) context_create;
  decltype(&proj_context_destroy) context_destroy;
  decltype(&proj_log_level) log_level;
  decltype(&proj_create_from_database) create_from_database;
  decltype(&proj_destroy) destroy;
  decltype(&proj_get_type) get_type;
  decltype(&proj_get_name) get_name;
  decltype(&proj_as_wkt) as_wkt;
};

// Loads PROJ on the first call; raises Failure when it cannot be loaded or
// lacks one of the functions. Safe to call from several threads.
const ProjLibrary& Proj();

}  // namespace vastrel
