// The window program's command line, "vastrel [FILE]": a file named there,
// dropped on the program's icon or opened with it from a file manager is
// taken as the input, as if chosen with 参　照.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vastrel {

// The bytes of the full name of the file that `arguments` (the program's
// name first, each as given) name, or nothing; a name need not be UTF-8.
// --help and --version print their text and exit; an unknown option or a
// second file prints the usage and exits with 1.
std::optional<std::string> InputFileArgument(const std::vector<std::string>& arguments);

}  // namespace vastrel
