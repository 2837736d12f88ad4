/*
 * Strips the padding blanks from a table's cell and builds the sorted names of a run's output
 * files.
 */
#include "testing/layer.h"

#include <algorithm>

namespace vastrel::testing {

std::string Trimmed(const std::string& cell) {
  const size_t first = cell.find_first_not_of(' ');
  // A cell of blanks alone, or an empty one, ends here.
  if (first == std::string::npos) return "";
  const size_t last = cell.find_last_not_of(' ');
  return cell.substr(first, last - first + 1);
}

std::vector<std::string> OutputFileNames(std::string_view base, bool with_prj) {
  std::vector<std::string> names;
  for (const char* layer : {"", "_lin", "_sym"}) {
    std::vector<const char*> extensions = {".cpg", ".dbf", ".shp", ".shx"};
    if (with_prj) extensions.push_back(".prj");
    for (const char* extension : extensions) {
      names.push_back(std::string(base) + layer + extension);
    }
  }
  // The .prj is added after .shx but sorts before .shp, so the lists above are not yet in order.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace vastrel::testing
