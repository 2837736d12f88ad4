// The SIMA records the conversion acts on, told apart by their record code
// here alone: every pass and every reread asks RecordKindOf.
#pragma once

#include <string_view>

namespace vastrel {

enum class RecordKind {
  kPoint,      // "A01": a survey point
  kLotStart,   // "D00": a lot's number, name and type
  kLotVertex,  // "B01": a lot's vertex, by point number
  kLotEnd,     // "D99": the end of a lot
  kOther,      // any other line
};

// The kind of the record whose code, as cut from its line, is `code`.
// Inline: it runs for every line.
constexpr RecordKind RecordKindOf(std::string_view code) {
  if (code.size() != 3) return RecordKind::kOther;
  if (code[0] == 'A')
    return code[1] == '0' && code[2] == '1' ? RecordKind::kPoint : RecordKind::kOther;
  if (code[0] == 'B') {
    return code[1] == '0' && code[2] == '1' ? RecordKind::kLotVertex : RecordKind::kOther;
  }
  if (code[0] != 'D') return RecordKind::kOther;
  if (code[1] == '0' && code[2] == '0') return RecordKind::kLotStart;
  if (code[1] == '9' && code[2] == '9') return RecordKind::kLotEnd;
  return RecordKind::kOther;
}

}  // namespace vastrel
