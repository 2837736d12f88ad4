/*
 * Takes a survey file's points and lots to a LayerSink in two passes over the same walk. FirstPass
 * stores each point for later vertex lookup, feeds the encoding guess, and writes points for as
 * long as that guess leaves no doubt about their names. SecondPass starts where that writing
 * stopped and runs the lots through LotAssembly, whose vertices need the complete table.
 * ReadBothPasses joins them: the point table, the final encoding and the first unwritten line go
 * from one to the other.
 */
#include "engine/input_passes.h"

#include <cstdint>
#include <string_view>

#include "engine/input_check.h"
#include "engine/lot_assembly.h"
#include "engine/point_pass.h"
#include "engine/sima/fields.h"
#include "engine/sima/point_record.h"

namespace vastrel {
namespace {

// Where the first pass left off writing points: the line of the first
// point that the second pass writes, or kNoPointLeft.
constexpr int64_t kNoPointLeft = INT64_MAX;

class FirstPass {
 public:
  // All of them must outlive the pass.
  FirstPass(PointTable& table, LayerSink& sink, InputCheck& check,
            std::optional<TextEncoding> encoding, RunWarnings& warnings, EventPump& pump)
      : table_(table),
        sink_(sink),
        check_(check),
        encoding_(encoding),
        warnings_(warnings),
        pump_(pump) {}

  void SawByteOrderMark() { check_.SawByteOrderMark(); }
  void Line(const LinePlace& place, std::string_view code, RecordKind kind, std::string_view rest) {
    check_.See(place.number, code, kind, rest);
  }
  // Returns whether the point went to the sink. A point left for the second pass is still stored
  // and checked here, since lots look their vertices up in the finished table.
  bool Point(const LinePlace& place, FieldCursor fields) {
    const TextEncoding now = encoding_.value_or(check_.GuessedEncoding());
    replaced_.clear();
    if (now != TextEncoding::kShiftJis) {
      if (!recoder_) recoder_.emplace(now);
      fields = recoder_->Recode(fields.Rest(), replaced_);
    }
    const PointRecord point = ReadPointRecord(fields);
    check_.SeeHeight(place.number, point.HeightField, point.AfterHeight);
    if (StorePoint(point, table_)) warnings_.PointDefinedAgain(place.number, point.Number);
    if (first_point_left_ != kNoPointLeft) return false;
    if (!encoding_ && !check_.GuessSettledSoFar()) {
      first_point_left_ = place.number;
      return false;
    }
    // Warned only for a point written here; one left over is recoded again in the second pass,
    // which warns then, so the line is not reported twice.
    if (!replaced_.empty()) warnings_.Replaced(place.number, replaced_);
    WritePoint(point, place, sink_);
    return true;
  }
  void AfterLine() { pump_.PumpWindowEvents(); }

  int64_t FirstPointLeft() const { return first_point_left_; }

 private:
  PointTable& table_;
  LayerSink& sink_;
  InputCheck& check_;
  const std::optional<TextEncoding> encoding_;
  RunWarnings& warnings_;
  EventPump& pump_;
  std::optional<LineRecoder> recoder_;
  std::string replaced_;
  int64_t first_point_left_ = kNoPointLeft;
};

class SecondPass {
 public:
  // All of them must outlive the pass.
  SecondPass(const PointTable& table, LayerSink& sink, int64_t first_point_left,
             TextEncoding encoding, int64_t first_line_start, RunWarnings& warnings,
             EventPump& pump)
      : sink_(sink),
        first_point_left_(first_point_left),
        warnings_(warnings),
        pump_(pump),
        lots_(table, sink, warnings, first_line_start) {
    if (encoding != TextEncoding::kShiftJis) recoder_.emplace(encoding);
  }

  void Point(const LinePlace& place, FieldCursor fields) {
    // With kNoPointLeft every line number is smaller, so no point is written a second time.
    if (place.number < first_point_left_) return;
    WritePoint(ReadPointRecord(Recoded(fields, place.number)), place, sink_);
  }
  void StartLot(const LinePlace& place, FieldCursor fields) {
    lots_.StartLot(Recoded(fields, place.number), place);
  }
  void AddLotVertex(const LinePlace& place, FieldCursor fields) {
    lots_.AddLotVertex(fields, place.number);
  }
  void EndLot(const LinePlace& place) { lots_.EndLot(place); }
  void AfterLine() { pump_.PumpWindowEvents(); }

  // After the last line.
  void EndInput() {
    // Otherwise ReadBothPasses has already called it after the first pass; the sink gets it once.
    if (first_point_left_ != kNoPointLeft) sink_.EndPoints();
    lots_.EndInput();
  }

 private:
  // The fields of a record that holds a name, in code page 932.
  FieldCursor Recoded(FieldCursor fields, int64_t line_number) {
    if (!recoder_) return fields;
    const FieldCursor in_code_page_932 = recoder_->Recode(fields.Rest(), replaced_);
    if (!replaced_.empty()) warnings_.Replaced(line_number, replaced_);
    return in_code_page_932;
  }

  LayerSink& sink_;
  const int64_t first_point_left_;
  RunWarnings& warnings_;
  EventPump& pump_;
  LotAssembly lots_;
  std::optional<LineRecoder> recoder_;
  std::string replaced_;
};

}  // namespace

InputRead ReadBothPasses(SimaWalk& walk, const std::string& input_name, LayerSink& sink,
                         std::optional<TextEncoding> encoding, RunWarnings& warnings,
                         EventPump& pump) {
  InputRead read{.points = PointTable(), .encoding = TextEncoding::kShiftJis};
  InputCheck check(!encoding);
  FirstPass first(read.points, sink, check, encoding, warnings, pump);
  walk.ReadFirstPass(first);
  check.Finish(input_name, warnings);
  if (first.FirstPointLeft() == kNoPointLeft) sink.EndPoints();
  pump.PumpWindowEvents();
  // Taken after the whole first pass, so that the names written next rest on the guess from all
  // lines.
  read.encoding = encoding.value_or(check.GuessedEncoding());
  SecondPass second(read.points, sink, first.FirstPointLeft(), read.encoding, walk.FirstLineStart(),
                    warnings, pump);
  walk.ReadSecondPass(second);
  second.EndInput();
  walk.CloseInput();
  return read;
}

}  // namespace vastrel
