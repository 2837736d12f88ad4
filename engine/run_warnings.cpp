/*
 * Words the warnings of a run and holds a bounded number of them. The methods named after a
 * warning build one Japanese message and pass it to Add(), which counts it and keeps it in a heap
 * ordered by line and then by arrival. ReportTo() sorts what is held, adds a line for the dropped
 * rest and hands the list to the log in one call. Text quoted from the file is decoded on the way
 * in, so the messages are held as UTF-8.
 */
#include "engine/run_warnings.h"

#include <algorithm>
#include <cstring>

#include "engine/failures.h"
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

// No two held warnings tie, because `order` comes from a running count; the told sequence
// therefore does not depend on how the heap arranged them.
bool RunWarnings::Earlier(const Warning& a, const Warning& b) {
  return a.line_number != b.line_number ? a.line_number < b.line_number : a.order < b.order;
}

void RunWarnings::Add(int64_t line_number, std::string_view text) {
  std::string line = "警告: ";
  if (line_number > 0) line += LinePrefix(line_number);
  line.append(text);
  const int64_t order = count_++;
  if (warnings_.size() == kKept) {
    if (!Earlier(Warning{line_number, order, {}}, warnings_.front())) return;
    // pop_heap() moves the top to the back, where pop_back() removes it. It needs the same
    // comparator as push_heap(), or the top would no longer be the latest warning.
    std::pop_heap(warnings_.begin(), warnings_.end(), Earlier);
    warnings_.pop_back();
  }
  warnings_.push_back({line_number, order, std::move(line)});
  std::push_heap(warnings_.begin(), warnings_.end(), Earlier);
}

void RunWarnings::ValueCut(int64_t line_number, std::string_view column_name, int width,
                           std::string_view as_read) {
  Add(line_number, "列「" + DecodeShiftJis(column_name) + "」(幅 " + std::to_string(width) +
                       ") に収まらない値 '" + Quote(as_read) + "' を切り詰めました");
}

void RunWarnings::UndefinedPoint(int64_t line_number, int32_t point_number) {
  Add(line_number, "点番号 " + std::to_string(point_number) +
                       " の点は A01 で定義されていません: 画地の頂点から外しました");
}

void RunWarnings::FewVertices(int64_t line_number, int32_t lot_number) {
  Add(line_number,
      "画地番号 " + std::to_string(lot_number) + " の閉じた画地は異なる頂点が 3 つ未満です");
}

void RunWarnings::PointDefinedAgain(int64_t line_number, int32_t point_number) {
  Add(line_number, "点番号 " + std::to_string(point_number) +
                       " の点は 2 度目の定義です: 画地には後の定義を使います");
}

// `line_number` is that of the lot's "D00", though the call comes later in the walk; the heap
// order puts the warning back in its place.
void RunWarnings::LotNotEnded(int64_t line_number, int32_t lot_number, std::string_view lot_name,
                              bool at_end_of_input) {
  Add(line_number, "画地番号 " + std::to_string(lot_number) + " の画地 '" + Quote(lot_name) +
                       "' は D99 で閉じられないまま" +
                       (at_end_of_input ? "入力が終わりました" : "次の D00 が来ました") +
                       ": 書き出していません");
}

void RunWarnings::OutsideLot(int64_t line_number, std::string_view record_code) {
  Add(line_number,
      std::string(record_code) + " が画地の外 (最初の D00 の前か D99 の後) にあります");
}

void RunWarnings::OddRecordCodes(int64_t first_line, std::string_view kind,
                                 std::string_view first_code, int64_t count) {
  Add(first_line, "レコードコード '" + Quote(first_code) + "' " + std::string(kind) +
                      ": 知らないレコードとして読み飛ばしました (この行を含めて " +
                      std::to_string(count) + " 行)");
}

// `characters` is UTF-8 already, so it is appended without Quote(), which would decode it as
// Shift_JIS.
void RunWarnings::Replaced(int64_t line_number, std::string_view characters) {
  Add(line_number,
      "Shift_JIS (コードページ 932) にない文字 " + std::string(characters) + " を 〓 にしました");
}

void RunWarnings::NoPointsNorLots() {
  Add(0, "入力に点 (A01) も画地 (D00, B01, D99) もありません");
}

void RunWarnings::MarkBeforeShiftJis(int64_t line_number) {
  Add(line_number,
      "UTF-8 のバイト順マークで始まるファイルですが、この行は UTF-8 でなく Shift_JIS です: "
      "ファイル全体を Shift_JIS として読みました");
}

void RunWarnings::MaybeEucJp(int64_t line_number) {
  Add(line_number,
      "Shift_JIS として読むとありえない文字の並びがあります: EUC-JP のファイルかもしれません "
      "(EUC-JP として読むには、文字コードに EUC-JP を選ぶか --encoding euc-jp を付けてください)");
}

void RunWarnings::CommaInHeight(int64_t first_line, std::string_view fields, int64_t count) {
  Add(first_line, "A01 の Z と次の欄が '" + Quote(fields) +
                      "' です: カンマが小数点かもしれません (Z は次の欄を入れずに読みました。"
                      "この行を含めて " +
                      std::to_string(count) + " 行)");
}

void RunWarnings::EmptyHeights(int64_t first_line, int64_t count) {
  Add(first_line,
      "A01 の Z が空です: Z は 0 としました (この行を含めて " + std::to_string(count) + " 点)");
}

void RunWarnings::ReportTo(WarningLog& log) const {
  if (warnings_.empty()) return;
  std::vector<const Warning*> ordered;
  ordered.reserve(warnings_.size());
  // Sorting pointers leaves the heap as it is, which this const method must, and moves no texts.
  for (const Warning& warning : warnings_) ordered.push_back(&warning);
  std::sort(ordered.begin(), ordered.end(),
            [](const Warning* a, const Warning* b) { return Earlier(*a, *b); });
  std::vector<std::string> lines;
  lines.reserve(ordered.size() + 1);
  for (const Warning* warning : ordered) lines.push_back(warning->text);
  // With 750 warnings added and 500 held, `rest` is 250: the log gets 501 lines and a count of
  // 750.
  const int64_t rest = count_ - static_cast<int64_t>(warnings_.size());
  if (rest > 0) lines.push_back("ほか " + std::to_string(rest) + " 件の警告");
  log.Report(lines, count_);
}

}  // namespace vastrel
