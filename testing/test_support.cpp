/*
 * Reads finished shapefile layers back through shapelib into plain structures that tests can
 * compare, and supplies the locale, file names and cell trimming they need. ReadLayer copies
 * everything out of shapelib's memory, so its result outlives the closed files. Layers that cannot
 * be opened and a failed localedef are recorded as test failures without a throw, so the calling
 * test goes on, with an empty layer in the first case.
 */
#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace vastrel::testing {

Layer ReadLayer(const std::string& base) {
  Layer layer;
  // The deleter is not called for a null handle, so a failed open needs no special care.
  std::unique_ptr<SHPInfo, void (*)(SHPHandle)> shapes(SHPOpen((base + ".shp").c_str(), "rb"),
                                                       SHPClose);
  std::unique_ptr<DBFInfo, void (*)(DBFHandle)> table(DBFOpen((base + ".dbf").c_str(), "rb"),
                                                      DBFClose);
  if (!shapes || !table) {
    ADD_FAILURE() << "cannot open layer " << base;
    return layer;
  }
  int count = 0;
  SHPGetInfo(shapes.get(), &count, &layer.shape_type, nullptr, nullptr);
  for (int i = 0; i < count; ++i) {
    SHPObject* object = SHPReadObject(shapes.get(), i);
    Shape shape{object->nSHPType, {}};
    for (int v = 0; v < object->nVertices; ++v) {
      // shapelib may leave the Z and M arrays null; such values read as 0.
      shape.vertices.push_back({object->padfX[v], object->padfY[v],
                                object->padfZ ? object->padfZ[v] : 0.0,
                                object->padfM ? object->padfM[v] : 0.0});
    }
    SHPDestroyObject(object);
    layer.shapes.push_back(std::move(shape));
  }

  const int fields = DBFGetFieldCount(table.get());
  std::vector<int> widths;
  for (int f = 0; f < fields; ++f) {
    char name[XBASE_FLDNAME_LEN_READ + 1] = {};
    int width = 0;
    DBFGetFieldInfo(table.get(), f, name, &width, nullptr);
    layer.column_names.push_back(name);
    widths.push_back(width);
  }
  for (int row = 0; row < DBFGetRecordCount(table.get()); ++row) {
    // The row lies in shapelib's own buffer, which the next read may overwrite, so the cells are
    // copied.
    const char* tuple = DBFReadTuple(table.get(), row);
    std::vector<std::string> cells;
    // Cells follow the flag without separators: with widths 6 and 61 they start at offsets 1 and
    // 7.
    size_t offset = 1;  // the deletion flag
    for (int width : widths) {
      cells.emplace_back(tuple + offset, static_cast<size_t>(width));
      offset += static_cast<size_t>(width);
    }
    layer.cells.push_back(std::move(cells));
  }
  // Byte 29 of a DBF header is the language driver id. A file too short to have it makes at()
  // throw.
  layer.language_driver = static_cast<unsigned char>(ReadBytes(base + ".dbf").at(29));
  return layer;
}

std::string CompileCommaLocale(const TempFolder& folder) {
  // A single-byte character set compiles in a fraction of UTF-8's time.
  const std::string name = "de_DE.ISO-8859-1";
  // An output name containing a slash makes localedef write to that folder and not to the system's
  // locale archive.
  const std::string command = "localedef -i de_DE -f ISO-8859-1 " + folder.Path(name);
  const CommandResult result = RunCommand(command);
  EXPECT_EQ(result.exit_code, 0) << command << ": " << result.out << result.err;
  return name;
}

std::string Trimmed(const std::string& cell) {
  const size_t first = cell.find_first_not_of(' ');
  // A cell of blanks only, or an empty one, gives an empty string.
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
  // Within each layer .prj was added last but sorts between .dbf and .shp.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace vastrel::testing
