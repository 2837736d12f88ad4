#include "engine/run_warnings.h"

#include <cstring>

#include "engine/failures.h"
#include "engine/shift_jis.h"

namespace vastrel {
namespace {

// Bytes quoted from the file, up to a NUL, as UTF-8.
std::string Quote(std::string_view bytes) {
  if (const void* nul = std::memchr(bytes.data(), '\0', bytes.size())) {
    bytes = bytes.substr(0, static_cast<const char*>(nul) - bytes.data());
  }
  return DecodeShiftJis(bytes);
}

}  // namespace

void RunWarnings::Add(int64_t line_number, std::string_view text) {
  std::string line = "警告: " + LinePrefix(line_number);
  line.append(text);
  lines_.push_back(std::move(line));
}

void RunWarnings::CutCells(int64_t line_number, const TableRow& row,
                           std::initializer_list<std::string_view> as_read) {
  int column = 0;
  for (const std::string_view value : as_read) {
    if (row.WasCut(column)) {
      Add(line_number, "列「" + DecodeShiftJis(row.ColumnName(column)) + "」(幅 " +
                           std::to_string(row.Width(column)) + ") に収まらない値 '" + Quote(value) +
                           "' を切り詰めました");
    }
    ++column;
  }
}

void RunWarnings::UndefinedPoint(int64_t line_number, int32_t point_number) {
  Add(line_number, "点番号 " + std::to_string(point_number) +
                       " の点は A01 で定義されていません: 頂点を 0, 0, 0 に置きました");
}

void RunWarnings::FewVertices(int64_t line_number, int32_t lot_number) {
  Add(line_number,
      "画地番号 " + std::to_string(lot_number) + " の閉じた画地は異なる頂点が 3 つ未満です");
}

void RunWarnings::ReportTo(WarningLog& log) const {
  if (!lines_.empty()) log.Report(lines_);
}

}  // namespace vastrel
