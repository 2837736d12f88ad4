// The encodings a SIMA file may come in, the guess between them, and the
// conversion of a file's lines to code page 932 (Shift_JIS), the code page
// of the output tables.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vastrel {

enum class TextEncoding { kShiftJis, kUtf8, kEucJp };

// "shift_jis", "utf-8", "euc-jp", and back (in any letter case).
std::string_view TextEncodingName(TextEncoding encoding);
std::optional<TextEncoding> TextEncodingNamed(std::string_view name);

// Guesses a file's encoding from its lines, seen one by one in file order:
// UTF-8 when every byte above 0x7F belongs to a valid UTF-8 sequence and
// there is at least one, or when the file started with a byte-order mark;
// Shift_JIS otherwise. A mark followed by a byte that is no UTF-8 but
// starts a line's rest of valid Shift_JIS gives Shift_JIS all the same
// (an editor put the mark before Shift_JIS text): MarkOverruled() tells.
// It stops looking at bytes once the answer is fixed, which for a
// Shift_JIS file is its first double-byte character.
class EncodingGuess {
 public:
  void SawByteOrderMark() { state_ = State::kMarkedAscii; }
  // False once the answer is fixed: further lines change nothing.
  bool Looking() const {
    return state_ == State::kAscii || state_ == State::kUtf8 || state_ == State::kMarkedAscii ||
           state_ == State::kMarkedUtf8;
  }
  // True when the lines seen so far read the same under the final guess,
  // whatever lines follow: the answer is fixed, or they hold only ASCII.
  bool SettledSoFar() const { return state_ != State::kUtf8 && state_ != State::kMarkedUtf8; }
  void See(std::string_view line) {
    if (Looking()) Scan(line);
  }
  // The guess over the lines seen so far.
  TextEncoding Result() const {
    return state_ == State::kAscii || state_ == State::kNotUtf8 || state_ == State::kMarkedShiftJis
               ? TextEncoding::kShiftJis
               : TextEncoding::kUtf8;
  }
  // True when the file started with a byte-order mark and is read as
  // Shift_JIS all the same.
  bool MarkOverruled() const { return state_ == State::kMarkedShiftJis; }

 private:
  enum class State {
    kAscii,
    kUtf8,
    kNotUtf8,
    kMarkedAscii,
    kMarkedUtf8,
    kMarkedShiftJis,
    kMarkedNotShiftJis,  // neither: read as UTF-8, as the mark says
  };
  void Scan(std::string_view line);
  void SawNonUtf8(std::string_view rest_of_line);

  State state_ = State::kAscii;
};

// Watches the lines of a file read as Shift_JIS for a sign that it is
// EUC-JP: every byte above 0x7F of the file forms valid EUC-JP, and the
// Shift_JIS reading of some line is one that no Shift_JIS writer makes
// (bytes code page 932 leaves unassigned, a sound mark after a kana that
// takes none, half-width punctuation before kana, a mark or small kana
// opening a word). Half-width katakana as Shift_JIS files hold them
// ("ﾃﾞｰﾀ", "ｺｰﾄﾞ") raise no suspicion.
class EucJpSuspicion {
 public:
  // False once a byte proved the file not EUC-JP: further lines change nothing.
  bool Watching() const { return valid_euc_jp_; }
  void See(int64_t line_number, std::string_view line) {
    if (Watching()) Scan(line_number, line);
  }
  // The first line whose Shift_JIS reading looked wrong in a file of valid
  // EUC-JP so far; 0 for none.
  int64_t FirstSuspectLine() const { return valid_euc_jp_ ? first_suspect_line_ : 0; }

 private:
  void Scan(int64_t line_number, std::string_view line);

  bool valid_euc_jp_ = true;
  int64_t first_suspect_line_ = 0;
};

// Converts lines from UTF-8 or EUC-JP to code page 932. A character that
// code page 932 cannot hold, or a byte that is no character of the source
// encoding, becomes 〓 (81 AC). Allocates only while lines grow.
class LineRecoder {
 public:
  explicit LineRecoder(TextEncoding from) : from_(from) {}
  LineRecoder(const LineRecoder&) = delete;
  LineRecoder& operator=(const LineRecoder&) = delete;

  // The line in code page 932; the view lives until the next call. The
  // characters that became 〓 are listed in `replaced` (UTF-8, or the
  // bytes in hex for EUC-JP), which is emptied first.
  std::string_view Recode(std::string_view line, std::string& replaced);

 private:
  TextEncoding from_;
  std::string out_;
};

}  // namespace vastrel
