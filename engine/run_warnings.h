// The warnings one conversion collects while it walks its input. They are
// held until the run has succeeded and then handed to the WarningLog, so a
// run that fails reports none. Every text is made here.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/progress.h"
#include "engine/table_row.h"

namespace vastrel {

class RunWarnings {
 public:
  // One warning for each column of `row` whose value was cut to fit;
  // `as_read` holds the value of every column as the file gave it, in
  // column order (Shift_JIS bytes).
  void CutCells(int64_t line_number, const TableRow& row,
                std::initializer_list<std::string_view> as_read);
  // A lot vertex names a point that no "A01" record defines.
  void UndefinedPoint(int64_t line_number, int32_t point_number);
  // A closed lot whose ring has fewer than three distinct vertices.
  void FewVertices(int64_t line_number, int32_t lot_number);

  // Hands the warnings over, if there are any.
  void ReportTo(WarningLog& log) const;

 private:
  void Add(int64_t line_number, std::string_view text);

  std::vector<std::string> lines_;
};

}  // namespace vastrel
