/*
 * Puts the point of one "A01" record into the point table.
 */
#include "engine/point_store.h"

#include "engine/sima/point_record.h"

namespace vastrel {

StoredPoint StorePoint(std::string_view rest, PointTable& table) {
  const PointRecord record = ReadPointRecord(rest);
  // Must come before Store(), which sets the bit that Holds() reads.
  const bool replaced = table.Holds(record.Number);
  table.Store(record.Number, {.MapX = record.Y, .MapY = record.X, .Height = record.Height});
  return {record.Number, replaced};
}

}  // namespace vastrel
