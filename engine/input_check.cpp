/*
 * Gathers evidence line by line and judges it once at the end. See() sends lines with a proper
 * record code to SeeRecord(), until a point or lot is met, and the others to SeeOther(), which
 * looks for near-miss codes and for XML. Each doubt keeps a count and its first occurrence.
 * Finish() turns this state into a Failure when content but no record was seen, and otherwise into
 * warnings, so it must run after the last line.
 */
#include "engine/input_check.h"

#include <algorithm>

#include "engine/failures.h"
#include "engine/messages.h"
#include "engine/sima/fields.h"
#include "engine/text/readable_name.h"
#include "engine/text/shift_jis.h"

namespace vastrel {
namespace {

constexpr bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A letter of either case and two digits at the start of `text`.
bool StartsLikeCode(std::string_view text) {
  return text.size() >= 3 && (IsUpper(text[0]) || IsLower(text[0])) && IsDigit(text[1]) &&
         IsDigit(text[2]);
}

// Indexed by OddKind, so the order must match that enum.
constexpr Message kOddKindTexts[] = {
    Message::kCodeInLowerCase,
    Message::kBlankBeforeCode,
    Message::kTabAfterCode,
};

// An optional sign and digits: a height that may have lost its decimals.
bool IsWholeNumber(std::string_view text) {
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  // all_of is true of an empty text, so a lone sign needs the emptiness test.
  return !text.empty() && std::ranges::all_of(text, IsDigit);
}

}  // namespace

void InputCheck::SeeRecord(RecordKind kind) {
  any_record_ = true;
  any_content_ = true;  // a line that starts with a code is no XML
  // Plain assignment cannot lose an earlier true: See() stops calling once this is set.
  any_point_or_lot_ = kind != RecordKind::kOther;
}

void InputCheck::SeeOther(int64_t line_number, std::string_view code, std::string_view rest) {
  // `code` and `rest` must point into one buffer; the span between them takes in the separator
  // too.
  const std::string_view line(code.data(), rest.data() + rest.size() - code.data());
  if (line.empty()) return;
  SeeOddCode(line_number, code);
  if (!any_content_) {
    any_content_ = true;
    const size_t first = line.find_first_not_of(" \t");
    xml_ = first != std::string_view::npos && line[first] == '<';
  }
}

void InputCheck::SeeOddCode(int64_t line_number, std::string_view code) {
  // What looks like a code, as quoted in the warning.
  std::string_view quoted = code.substr(0, 3);
  OddKind kind;
  // With no comma after it, the code runs on past the tab, hence a size above 3.
  if (code.size() > 3 && code[3] == '\t' && StartsLikeCode(code)) {
    kind = kTab;
  } else if (code.front() == ' ' || code.front() == '\t') {
    const size_t start = code.find_first_not_of(" \t");
    if (start == std::string_view::npos || !StartsLikeCode(code.substr(start))) return;
    kind = kLeadingBlank;
    // For " A01", start is 1 and the quote takes 4 characters, blank included.
    quoted = code.substr(0, start + 3);
  } else if (code.size() == 3 && StartsLikeCode(code)) {
    // See() has already taken the upper-case codes of this size, so the letter here is lower case.
    kind = kLowerCase;
  } else {
    return;
  }
  OddCodes& odd = odd_[kind];
  if (odd.count++ == 0) {
    odd.first_line = line_number;
    odd.first_code.assign(quoted);
  }
}

void InputCheck::SeeWholeHeight(int64_t line_number, std::string_view height,
                                std::string_view after) {
  // A height written "3,500" arrives as height "3" with "500" as the next field; a sign is
  // accepted only on the first part.
  const std::string_view next = SplitField(after);
  if (!IsWholeNumber(height) || next.empty() || !std::ranges::all_of(next, IsDigit)) return;
  if (comma_heights_.count++ == 0) {
    comma_heights_.first_line = line_number;
    first_comma_height_.assign(height).append(",").append(next);
  }
}

void InputCheck::Finish(const std::string& input_name, RunWarnings& warnings) const {
  // Input without any content passes here without a failure.
  if (any_content_ && !any_record_) {
    const std::string name = ReadableName(input_name);
    if (xml_) throw Failure(MessageText(Message::kNotSimaXml, {name}));
    for (int kind = 0; kind < kOddKinds; ++kind) {
      // The first kind seen, in enum order, explains the failure; beside proper records the same
      // codes only earn warnings below.
      if (odd_[kind].count == 0) continue;
      throw Failure(MessageText(Message::kNotSimaOddCode,
                                {name, odd_[kind].first_line, DecodeShiftJis(odd_[kind].first_code),
                                 MessageText(kOddKindTexts[kind])}));
    }
    throw Failure(MessageText(Message::kNotSima, {name}));
  }
  for (int kind = 0; kind < kOddKinds; ++kind) {
    const OddCodes& odd = odd_[kind];
    if (odd.count > 0) {
      warnings.OddRecordCodes(odd.first_line, MessageText(kOddKindTexts[kind]), odd.first_code,
                              odd.count);
    }
  }
  if (any_record_ && !any_point_or_lot_) warnings.NoPointsNorLots();
  if (guessing_encoding_ && mark_overruled_line_ != 0) {
    warnings.MarkBeforeShiftJis(mark_overruled_line_);
  }
  if (guessing_encoding_ && guess_.Result() == TextEncoding::kShiftJis &&
      euc_jp_.FirstSuspectLine() != 0) {
    warnings.MaybeEucJp(euc_jp_.FirstSuspectLine());
  }
  if (comma_heights_.count > 0) {
    warnings.CommaInHeight(comma_heights_.first_line, first_comma_height_, comma_heights_.count);
  }
  if (empty_heights_.count > 0) {
    warnings.EmptyHeights(empty_heights_.first_line, empty_heights_.count);
  }
}

}  // namespace vastrel
