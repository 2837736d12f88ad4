// What the first pass learns of its input besides the points: whether it is
// SIMA at all, its encoding and the doubts about it, record codes that look
// like codes but are not (lower case, a leading blank, a tab for a comma),
// and heights that are empty or look cut at a decimal comma. Each line is
// seen once; the checks after the first few lines cost a few comparisons a
// line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/run_warnings.h"
#include "engine/sima/record_kind.h"
#include "engine/text/text_encoding.h"

namespace vastrel {

class InputCheck {
 public:
  // `guessing_encoding`: the input is read as the guess says, not as the
  // user chose; only then are doubts about the encoding told.
  explicit InputCheck(bool guessing_encoding) : guessing_encoding_(guessing_encoding) {}

  // Line `line_number` of the input, cut into its record code, of `kind`,
  // and the rest. Inline: the common line, a record code once points or
  // lots have been met, costs a few comparisons.
  void See(int64_t line_number, std::string_view code, RecordKind kind, std::string_view rest) {
    if (IsRecordCode(code)) {
      if (!any_point_or_lot_) SeeRecord(kind);
    } else {
      SeeOther(line_number, code, rest);
    }
    // The whole line: the code and the rest are cut from it.
    const std::string_view line(code.data(), rest.data() + rest.size() - code.data());
    if (guess_.Looking()) {
      guess_.See(line);
      if (guess_.MarkOverruled()) mark_overruled_line_ = line_number;
    }
    if (euc_jp_.Watching()) euc_jp_.See(line_number, line);
  }
  // The height field of the "A01" record on `line_number` and what follows
  // it on the line. Inline: it runs for every point, and a height with a
  // decimal point costs a search of its few bytes.
  void SeeHeight(int64_t line_number, std::string_view height, std::string_view after) {
    if (height.empty()) {
      if (empty_heights_.count++ == 0) empty_heights_.first_line = line_number;
    } else if (!after.empty() && height.find('.') == std::string_view::npos) {
      SeeWholeHeight(line_number, height, after);
    }
  }
  // The input started with a UTF-8 byte-order mark.
  void SawByteOrderMark() { guess_.SawByteOrderMark(); }

  // The encoding guessed from the lines seen so far.
  TextEncoding GuessedEncoding() const { return guess_.Result(); }
  // True when the lines seen so far read the same under the guess of the
  // whole input as under GuessedEncoding().
  bool GuessSettledSoFar() const { return guess_.SettledSoFar(); }

  // After the last line: raises Failure "<input_name> は SIMA ファイルでは
  // ありません" when some line holds something but none starts with a
  // record code (an upper-case letter and two digits, then ',' or the line
  // end); otherwise adds the warnings about odd record codes, an input
  // without points and lots, the doubts about a guessed encoding, and
  // heights, to `warnings`.
  void Finish(const std::string& input_name, RunWarnings& warnings) const;

 private:
  // The lines of one kind of odd record code.
  struct OddCodes {
    int64_t first_line = 0;
    std::string first_code;
    int64_t count = 0;
  };
  enum OddKind { kLowerCase, kLeadingBlank, kTab, kOddKinds };

  // An upper-case letter and two digits: the form of every SIMA record code.
  static bool IsRecordCode(std::string_view code) {
    return code.size() == 3 && code[0] >= 'A' && code[0] <= 'Z' && code[1] >= '0' &&
           code[1] <= '9' && code[2] >= '0' && code[2] <= '9';
  }
  void SeeRecord(RecordKind kind);
  void SeeOther(int64_t line_number, std::string_view code, std::string_view rest);
  void SeeOddCode(int64_t line_number, std::string_view code);
  void SeeWholeHeight(int64_t line_number, std::string_view height, std::string_view after);

  // Lines of one kind of doubtful height.
  struct DoubtfulHeights {
    int64_t first_line = 0;
    int64_t count = 0;
  };

  bool guessing_encoding_;
  EncodingGuess guess_;
  int64_t mark_overruled_line_ = 0;
  EucJpSuspicion euc_jp_;
  DoubtfulHeights empty_heights_;
  DoubtfulHeights comma_heights_;   // whole numbers followed by a field of digits
  std::string first_comma_height_;  // "3,500" as the line had it
  bool any_content_ = false;
  bool xml_ = false;  // the first line that holds something starts with '<'
  bool any_record_ = false;
  bool any_point_or_lot_ = false;
  OddCodes odd_[kOddKinds];
};

}  // namespace vastrel
