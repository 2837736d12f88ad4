// ReadLayer() on Windows, which has no shapelib: through ShapefileReader,
// whose failure fails the test.
#include "testing/layer.h"
#include "testing/shapefile_reader.h"

namespace vastrel::testing {

Layer ReadLayer(const std::string& base) { return ShapefileReader(base).ReadAll(); }

}  // namespace vastrel::testing
