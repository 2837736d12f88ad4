// generate_tables FOLDER: writes the engine's generated tables below FOLDER,
// the repository's root, from this system's iconv and PROJ:
// engine/text/code_page_tables.inc and engine/crs/zone_projections.inc.
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include "testing/generated_tables.h"

namespace {

void Write(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  if (!file.flush()) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: generate_tables REPOSITORY\n", stderr);
    return 2;
  }
  try {
    const std::string root = argv[1];
    Write(root + "/engine/text/code_page_tables.inc", vastrel::testing::CodePageTablesSource());
    Write(root + "/engine/crs/zone_projections.inc", vastrel::testing::ZoneProjectionsSource());
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "generate_tables: %s\n", error.what());
    return 1;
  }
}
