// Ownership of shapelib's shape objects.
#pragma once

#include <shapefil.h>

#include <memory>

namespace vastrel {

struct ShapeObjectDeleter {
  void operator()(SHPObject* shape) const { SHPDestroyObject(shape); }
};
using ShapeObjectPtr = std::unique_ptr<SHPObject, ShapeObjectDeleter>;

}  // namespace vastrel
