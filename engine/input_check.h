// What the first pass learns of its input besides the points: whether it is
// SIMA at all, its encoding, and record codes that look like codes but are
// not (lower case, a leading blank, a tab for a comma). Each line is seen
// once; the checks after the first few lines cost a few comparisons a line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/run_warnings.h"
#include "engine/text_encoding.h"

namespace vastrel {

class InputCheck {
 public:
  // Line `line_number` of the input, cut into its record code and the rest.
  void See(int64_t line_number, std::string_view code, std::string_view rest);
  // The input started with a UTF-8 byte-order mark.
  void SawByteOrderMark() { guess_.SawByteOrderMark(); }

  // The encoding guessed from the lines seen so far.
  TextEncoding GuessedEncoding() const { return guess_.Result(); }

  // After the last line: raises Failure "<input_name> は SIMA ファイルでは
  // ありません" when some line holds something but none starts with a
  // record code (an upper-case letter and two digits, then ',' or the line
  // end); otherwise adds the warnings about odd record codes, and about an
  // input without points and lots, to `warnings`.
  void Finish(const std::string& input_name, RunWarnings& warnings) const;

 private:
  // The lines of one kind of odd record code.
  struct OddCodes {
    int64_t first_line = 0;
    std::string first_code;
    int64_t count = 0;
  };
  enum OddKind { kLowerCase, kLeadingBlank, kTab, kOddKinds };
  void SeeOddCode(int64_t line_number, std::string_view code);

  EncodingGuess guess_;
  bool any_content_ = false;
  bool xml_ = false;  // the first line that holds something starts with '<'
  bool any_record_ = false;
  bool any_point_or_lot_ = false;
  OddCodes odd_[kOddKinds];
};

}  // namespace vastrel
