/*
 * Turns the events that a run reports into finished warning texts and keeps the earliest by line.
 * The reporting methods fill a message's slots, decoding bytes quoted from the input to UTF-8, and
 * pass the result to Add, which counts it and holds it in a bounded heap. ReportTo then sorts what
 * is held and hands it over with the total. Warnings may arrive in any line order, since the heap
 * and the final sort both use Earlier.
 */
#include "engine/run_warnings.h"

#include <algorithm>
#include <cstring>

#include "engine/failures.h"
#include "engine/messages.h"
#include "engine/text/shift_jis.h"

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

// The arrival number breaks ties, so no two warnings compare equal and std::sort, which is not
// stable, still gives a fixed order.
bool RunWarnings::Earlier(const Warning& a, const Warning& b) {
  return a.line_number != b.line_number ? a.line_number < b.line_number : a.order < b.order;
}

void RunWarnings::Add(int64_t line_number, std::string_view text) {
  std::string line = MessageText(Message::kWarning);
  if (line_number > 0) line += LinePrefix(line_number);
  line.append(text);
  // Counts before the early return below, so that dropped warnings still enter the total.
  const int64_t order = count_++;
  if (warnings_.size() == kKept) {
    if (!Earlier(Warning{line_number, order, {}}, warnings_.front())) return;
    std::pop_heap(warnings_.begin(), warnings_.end(), Earlier);
    warnings_.pop_back();
  }
  warnings_.push_back({line_number, order, std::move(line)});
  std::push_heap(warnings_.begin(), warnings_.end(), Earlier);
}

void RunWarnings::ValueCut(int64_t line_number, std::string_view column_name, int width,
                           std::string_view as_read) {
  Add(line_number,
      MessageText(Message::kValueCut, {DecodeShiftJis(column_name), width, Quote(as_read)}));
}

void RunWarnings::UndefinedPoint(int64_t line_number, int32_t point_number) {
  Add(line_number, MessageText(Message::kUndefinedPoint, {point_number}));
}

void RunWarnings::FewVertices(int64_t line_number, int32_t lot_number) {
  Add(line_number, MessageText(Message::kFewVertices, {lot_number}));
}

void RunWarnings::PointDefinedAgain(int64_t line_number, int32_t point_number) {
  Add(line_number, MessageText(Message::kPointDefinedAgain, {point_number}));
}

void RunWarnings::LotNotEnded(int64_t line_number, int32_t lot_number, std::string_view lot_name,
                              bool at_end_of_input) {
  Add(line_number,
      MessageText(at_end_of_input ? Message::kLotNotEndedAtEnd : Message::kLotNotEndedByNextLot,
                  {lot_number, Quote(lot_name)}));
}

void RunWarnings::OutsideLot(int64_t line_number, std::string_view record_code) {
  Add(line_number, MessageText(Message::kOutsideLot, {record_code}));
}

void RunWarnings::OddRecordCodes(int64_t first_line, std::string_view kind,
                                 std::string_view first_code, int64_t count) {
  Add(first_line, MessageText(Message::kOddRecordCodes, {Quote(first_code), kind, count}));
}

void RunWarnings::Replaced(int64_t line_number, std::string_view characters) {
  Add(line_number, MessageText(Message::kReplacedCharacters, {characters}));
}

void RunWarnings::NoPointsNorLots() { Add(0, MessageText(Message::kNoPointsNorLots)); }

void RunWarnings::MarkBeforeShiftJis(int64_t line_number) {
  Add(line_number, MessageText(Message::kMarkBeforeShiftJis));
}

void RunWarnings::MaybeEucJp(int64_t line_number) {
  Add(line_number, MessageText(Message::kMaybeEucJp));
}

void RunWarnings::CommaInHeight(int64_t first_line, std::string_view fields, int64_t count) {
  Add(first_line, MessageText(Message::kCommaInHeight, {Quote(fields), count}));
}

void RunWarnings::EmptyHeights(int64_t first_line, int64_t count) {
  Add(first_line, MessageText(Message::kEmptyHeights, {count}));
}

void RunWarnings::ReportTo(WarningLog& log) const {
  if (warnings_.empty()) return;
  // Sorts pointers because this method is const and the heap's order must stay intact for Add.
  std::vector<const Warning*> ordered;
  ordered.reserve(warnings_.size());
  for (const Warning& warning : warnings_) ordered.push_back(&warning);
  std::sort(ordered.begin(), ordered.end(),
            [](const Warning* a, const Warning* b) { return Earlier(*a, *b); });
  std::vector<ReportedWarning> reported;
  reported.reserve(ordered.size() + 1);
  for (const Warning* warning : ordered) reported.push_back({warning->line_number, warning->text});
  // After 503 warnings with 500 held, rest is 3: the list gets 501 entries and the count passed on
  // is 503.
  const int64_t rest = count_ - static_cast<int64_t>(warnings_.size());
  if (rest > 0) reported.push_back({0, MessageText(Message::kMoreWarnings, {rest})});
  log.Report(reported, count_);
}

}  // namespace vastrel
