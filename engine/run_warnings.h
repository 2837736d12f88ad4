// The warnings one conversion collects while it walks its input, in both
// passes. They are held until the run has succeeded and then handed to the
// WarningLog in the order of their lines, so a run that fails reports none.
// Memory stays bounded whatever the input: every warning is counted, but
// only the kKept first by line are held, and the list then ends with the
// count of the rest ("ほか N 件の警告"). Every text is made here; texts
// quoted from the file are code page 932.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/layer_sink.h"
#include "engine/progress.h"

namespace vastrel {

class RunWarnings final : public CutValueReport {
 public:
  static constexpr size_t kKept = 500;

  // A value cut to fit its column (the name and `as_read` in Shift_JIS).
  void ValueCut(int64_t line_number, std::string_view column_name, int width,
                std::string_view as_read) override;
  // A lot vertex names a point that no "A01" record defines; it is left out.
  void UndefinedPoint(int64_t line_number, int32_t point_number);
  // A closed lot whose ring has fewer than three distinct vertices.
  void FewVertices(int64_t line_number, int32_t lot_number);
  // An "A01" record defines a point number a second time.
  void PointDefinedAgain(int64_t line_number, int32_t point_number);
  // The lot of the "D00" on `line_number` was never ended by a "D99": the
  // input ended, or the next "D00" came first.
  void LotNotEnded(int64_t line_number, int32_t lot_number, std::string_view lot_name,
                   bool at_end_of_input);
  // A "B01" or "D99" that stands outside a lot: before the first "D00" or
  // after a "D99".
  void OutsideLot(int64_t line_number, std::string_view record_code);
  // Lines whose record code is odd in one way (`kind`, "小文字があります"),
  // ignored as unknown records: the first of them and how many there are.
  void OddRecordCodes(int64_t first_line, std::string_view kind, std::string_view first_code,
                      int64_t count);
  // Characters of the line (UTF-8 text) that code page 932 cannot hold.
  void Replaced(int64_t line_number, std::string_view characters);
  // An input of records none of which is a point or a lot record.
  void NoPointsNorLots();
  // The input starts with a UTF-8 byte-order mark, but line `line_number`
  // holds Shift_JIS, not UTF-8: it was read as Shift_JIS.
  void MarkBeforeShiftJis(int64_t line_number);
  // The input, read as Shift_JIS, is valid EUC-JP, and line `line_number`
  // reads as no Shift_JIS text would.
  void MaybeEucJp(int64_t line_number);
  // `count` "A01" heights of digits alone followed by a field of digits
  // alone, the first on `first_line` ("3,500": both fields as read).
  void CommaInHeight(int64_t first_line, std::string_view fields, int64_t count);
  // `count` "A01" records without a height, the first on `first_line`.
  void EmptyHeights(int64_t first_line, int64_t count);

  // Hands the warnings over, if there are any.
  void ReportTo(WarningLog& log) const;
  // Drops the warnings held, for a reader that goes over lines again.
  void Clear() {
    warnings_.clear();
    count_ = 0;
  }

 private:
  // Line 0 is the input as a whole.
  void Add(int64_t line_number, std::string_view text);

  struct Warning {
    int64_t line_number;
    int64_t order;  // of arrival, for warnings of one line
    std::string text;
  };
  // The order in which warnings are told: by line, then as they came.
  static bool Earlier(const Warning& a, const Warning& b);
  // A heap whose top is the last kept warning by line.
  std::vector<Warning> warnings_;
  int64_t count_ = 0;
};

}  // namespace vastrel
