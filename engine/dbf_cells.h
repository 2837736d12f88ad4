// Numeric table cells, written as shapelib's DBFWriteIntegerAttribute and
// DBFWriteDoubleAttribute write them (printf's "%*.*f", right-aligned, cut
// to the column width), but formatted with std::to_chars: printf is most of
// the cost of a row otherwise.
#pragma once

#include <shapefil.h>

#include <cstdint>

namespace vastrel {

void WriteIntegerCell(DBFHandle table, int row, int column, int32_t value);
void WriteDoubleCell(DBFHandle table, int row, int column, double value);

}  // namespace vastrel
