// The window program's command line, "vastrel [FILE...]": the files named
// there, dropped on the program's icon or opened with it from a file
// manager are taken as the input, as if chosen with 参　照 (several: a
// batch).
#pragma once

#include <string>
#include <vector>

namespace vastrel {

// The bytes of the full names of the files that `arguments` (the program's
// name first, each as given) name, in their order, or none; a name need
// not be UTF-8. --help and --version print their text and exit; an unknown
// option prints the usage and exits with 1.
std::vector<std::string> InputFileArguments(const std::vector<std::string>& arguments);

}  // namespace vastrel
