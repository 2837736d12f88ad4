// The files of vastrel-convert's batch (-d FOLDER INPUT...): each INPUT, or
// for a folder its *.sim and *.SIM files in name order (not those of its
// folders), each with the output it gets in the output folder, named after
// it as the window names an output (site.sim: FOLDER/site.shp).
#pragma once

#include <string>
#include <vector>

#include "engine/files/env.h"

namespace vastrel {

struct BatchName {
  std::string input;
  std::string output;
};

// Raises UsageError (convert_options.h) naming both inputs when two of
// them would write a file of the same name, or of names that differ only in
// ASCII case (a layer of one may be another's too: site.sim's line layer is
// site_lin.sim's points), and Failure when a folder's names cannot be read;
// nothing is written before. Asks the system through `env`.
std::vector<BatchName> BatchNames(Env& env, const std::vector<std::string>& inputs,
                                  const std::string& output_folder);

}  // namespace vastrel
