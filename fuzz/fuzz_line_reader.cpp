// Fuzzes SimaLineReader: the lines it gives for a file must be those of a
// plain reference splitter (a UTF-8 byte-order mark at the start is
// skipped, a line ends at CR LF, CR or LF, 0x1A ends the input, the last
// line needs no line end, and a line end at the very end opens no empty
// line).
//
// So that line ends meet the edges of the reader's 128 KiB buffer, an input
// whose first byte has its top bit set is grown into a larger file:
//   byte 0, bits 0-3: the rest of the input is repeated 1 to 16 times;
//   byte 0, bits 4-6: the kind of filler that comes first (see kFillers);
//   byte 1: the filler's length is the buffer size, or twice it for the long
//           lines that make the buffer grow, plus (byte 1 - 128).
// Any other input is the file as it stands.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/failures.h"
#include "engine/sima/sima_reader.h"
#include "fuzz/fuzz_support.h"

namespace vastrel::fuzz {
namespace {

constexpr size_t kReaderBuffer = 128 * 1024;

struct Filler {
  std::string_view pattern;  // repeated and cut to the length
  size_t base_length;
};

constexpr Filler kFillers[] = {
    {"x", kReaderBuffer},       // one long line up to the edge
    {"ab\r\n", kReaderBuffer},  // short CR LF lines
    {"ab\r", kReaderBuffer},    // short CR lines
    {"\r", kReaderBuffer},      // empty lines
    {"\r\n", kReaderBuffer},    // empty CR LF lines
    {"\n", kReaderBuffer},      // empty LF lines
    {"x", 2 * kReaderBuffer},   // a line that makes the buffer grow
    {"0123456\r\n", 2 * kReaderBuffer},
};

std::string FileContent(std::string_view input) {
  if (input.size() < 2 || (static_cast<unsigned char>(input[0]) & 0x80) == 0)
    return std::string(input);
  const auto control = static_cast<unsigned char>(input[0]);
  const Filler& filler = kFillers[(control >> 4) & 0x7];
  const int offset = static_cast<unsigned char>(input[1]) - 128;
  const size_t length = filler.base_length + offset;
  const std::string_view payload = input.substr(2);

  std::string content(filler.pattern);
  while (content.size() < length) content += content;  // stays a repetition of the pattern
  content.resize(length);
  for (int repeat = (control & 0xF) + 1; repeat > 0; --repeat) content += payload;
  return content;
}

// The lines of a file by the rules, one at a time.
class ReferenceSplitter {
 public:
  explicit ReferenceSplitter(std::string_view content) {
    if (content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);
    rest_ = content.substr(0, content.find('\x1A'));
  }

  // The next line, or nothing when the input is used up.
  std::optional<std::string_view> Next() {
    if (rest_.empty()) return std::nullopt;
    const size_t line_end = rest_.find_first_of("\r\n");
    const std::string_view line = rest_.substr(0, line_end);
    if (line_end == std::string_view::npos) {
      rest_ = {};
      return line;
    }
    size_t next = line_end + 1;
    if (rest_[line_end] == '\r' && next < rest_.size() && rest_[next] == '\n') ++next;
    rest_.remove_prefix(next);
    return line;
  }

 private:
  std::string_view rest_;
};

std::string Shown(std::string_view line) {
  constexpr size_t kShownBytes = 40;
  if (line.size() <= kShownBytes) return CLiteral(line);
  return CLiteral(line.substr(0, kShownBytes)) + "... (" + std::to_string(line.size()) + " bytes)";
}

}  // namespace
}  // namespace vastrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vastrel::fuzz;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string content = FileContent(input);
  TempFolder folder;
  const std::string path = folder.Path("input.sim");
  WriteBytes(path, content);

  ReferenceSplitter reference(content);
  vastrel::SimaLineReader reader(vastrel::Env::Default());
  if (!reader.Open(path)) ReportFinding(input, "the reader cannot open the file");
  const std::string where = " of a file of " + std::to_string(content.size()) + " bytes";
  for (size_t count = 0;; ++count) {
    const std::optional<std::string_view> expected = reference.Next();
    if (reader.AtEnd()) {
      if (expected) {
        ReportFinding(input, "the reader ends before line " + std::to_string(count) + where + ", " +
                                 Shown(*expected));
      }
      break;
    }
    const std::string_view line = reader.ReadLine();
    if (!expected) {
      ReportFinding(input, "the reader gives a line " + std::to_string(count) + where +
                               " after the last, " + Shown(line));
    }
    if (line != *expected) {
      ReportFinding(input, "line " + std::to_string(count) + where + " is " + Shown(line) +
                               ", expected " + Shown(*expected));
    }
  }
  reader.Close();
  return 0;
}
