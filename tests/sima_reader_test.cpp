#include "engine/sima/sima_reader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "engine/failures.h"
#include "testing/scratch_files.h"

namespace vastrel {
namespace {

using namespace std::string_view_literals;
using Lines = std::vector<std::string>;

// The size of the reader's own buffer; the boundary tests put line ends
// around it.
constexpr size_t kReaderBuffer = 128 * 1024;

class SimaLineReaderTest : public ::testing::Test {
 protected:
  // Writes `content` to a new file of the folder and gives its name.
  std::string Write(std::string_view content) {
    const std::string name = folder_.Path("f" + std::to_string(++files_));
    testing::WriteBytes(name, content);
    return name;
  }

  // Every line of the file called `name`, as the reader gives them.
  static Lines ReadAll(const std::string& name) {
    SimaLineReader reader(Env::Default());
    EXPECT_TRUE(reader.Open(name));
    Lines lines;
    while (!reader.AtEnd()) lines.emplace_back(reader.ReadLine());
    reader.Close();
    return lines;
  }

  Lines ReadContent(std::string_view content) { return ReadAll(Write(content)); }

  testing::TempFolder folder_;
  int files_ = 0;
};

struct LineCase {
  const char* label;
  std::string_view content;
  Lines lines;
};

TEST_F(SimaLineReaderTest, SplitsLinesAtCrLfCrAndLfAndStopsAtEof) {
  const LineCase cases[] = {
      {"CR LF", "a\r\nbc\r\n"sv, {"a", "bc"}},
      {"lone CR", "a\rbc\r"sv, {"a", "bc"}},
      {"mixed", "a\r\nb\rc\r\nd"sv, {"a", "b", "c", "d"}},
      {"lone LF", "a\nb\n"sv, {"a", "b"}},
      {"LF before CR", "a\n\rb"sv, {"a", "", "b"}},
      {"CR LF LF", "a\r\n\nb"sv, {"a", "", "b"}},
      {"all three mixed", "a\nb\r\nc\rd\n"sv, {"a", "b", "c", "d"}},
      {"CR CR LF", "a\r\r\nb"sv, {"a", "", "b"}},
      {"empty lines", "\r\n\r\r\n"sv, {"", "", ""}},
      {"last line without end", "a\r\nb"sv, {"a", "b"}},
      {"empty file", ""sv, {}},
      {"0x1A mid-file",
       "a\r\n\x1A"
       "b\r\n"sv,
       {"a"}},
      {"0x1A mid-line",
       "a\r\nbc\x1A"
       "d\r\ne"sv,
       {"a", "bc"}},
      {"0x1A after last line end", "a\r\n\x1A"sv, {"a"}},
      {"0x1A between CR and LF", "a\r\x1A\nb"sv, {"a"}},
      {"0x1A alone", "\x1A"sv, {}},
      {"NUL and Shift_JIS bytes kept", "a\0\x93\x5F\r\n"sv, {std::string("a\0\x93\x5F", 4)}},
      {"byte-order mark skipped",
       "\xEF\xBB\xBF"
       "A01\r\nb"sv,
       {"A01", "b"}},
      {"byte-order mark alone", "\xEF\xBB\xBF"sv, {}},
      {"byte-order mark, then 0x1A",
       "\xEF\xBB\xBF\x1A"
       "a"sv,
       {}},
      {"byte-order mark only at the start",
       "a\n\xEF\xBB\xBF"
       "b"sv,
       {"a",
        "\xEF\xBB\xBF"
        "b"}},
      {"part of a mark is no mark",
       "\xEF\xBB"
       "a"sv,
       {"\xEF\xBB"
        "a"}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ReadContent(c.content), c.lines);
  }
}

TEST_F(SimaLineReaderTest, NothingAfterEofByteIsRead) {
  SimaLineReader reader(Env::Default());
  ASSERT_TRUE(
      reader.Open(Write("a\r\n\x1A"
                        "b\r\n")));
  EXPECT_EQ(reader.ReadLine(), "a");
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(reader.ReadLine(), "");
  EXPECT_TRUE(reader.AtEnd());
}

// A line end that straddles the first refill of the buffer, for first lines
// whose length puts the CR just before, on and after the buffer's end.
TEST_F(SimaLineReaderTest, LineEndsAroundTheBufferBoundary) {
  struct Tail {
    std::string_view bytes;
    Lines after;  // the lines that follow the long first line
  };
  const Tail tails[] = {
      {"\r\nnext"sv, {"next"}},
      {"\rnext"sv, {"next"}},
      {"\r\n\nnext"sv, {"", "next"}},
      {"\nnext"sv, {"next"}},
      {"\n\rnext"sv, {"", "next"}},
      {"\n"sv, {}},
      {"\r\r\nnext"sv, {"", "next"}},
      {"\r"sv, {}},
      {"\r\n"sv, {}},
      {"\r\n\x1A"sv, {}},
  };
  for (size_t length = kReaderBuffer - 3; length <= kReaderBuffer + 1; ++length) {
    for (const Tail& tail : tails) {
      SCOPED_TRACE(::testing::Message() << "length " << length << " tail " << tail.bytes.size());
      const std::string first(length, 'x');
      Lines expected{first};
      expected.insert(expected.end(), tail.after.begin(), tail.after.end());
      EXPECT_EQ(ReadContent(first + std::string(tail.bytes)), expected);
    }
  }
}

// Many short lines, shifted by a first line of every length up to a record's,
// so that each refill splits a record at each of its bytes, CR and LF apart
// included.
TEST_F(SimaLineReaderTest, ShortLinesAcrossManyRefills) {
  const std::string_view line_ends[] = {"\r\n"sv, "\r"sv, "\n"sv};
  const std::string_view record = "0123456789"sv;
  for (const std::string_view line_end : line_ends) {
    const size_t record_size = record.size() + line_end.size();
    const size_t count = 3 * kReaderBuffer / record_size;
    for (size_t shift = 0; shift < record_size; ++shift) {
      SCOPED_TRACE(::testing::Message() << "line end " << line_end.size() << " shift " << shift);
      std::string content(shift, 's');
      content += line_end;
      for (size_t i = 0; i < count; ++i) (content += record) += line_end;
      Lines expected{std::string(shift, 's')};
      expected.insert(expected.end(), count, std::string(record));
      EXPECT_EQ(ReadContent(content), expected);
    }
  }
}

// Where each line starts, after a byte-order mark and every kind of line
// end across several refills, and a seek back to it, within the buffer or
// before it, reads that line again.
TEST_F(SimaLineReaderTest, SeekingToALinesStartReadsItAgain) {
  const std::string_view line_ends[] = {"\r\n"sv, "\r"sv, "\n"sv, "\r\n"sv, "\n"sv};
  std::string content = "\xEF\xBB\xBF";
  for (size_t i = 0; content.size() < 3 * kReaderBuffer; ++i) {
    (content += "line " + std::to_string(i)) += line_ends[i % std::size(line_ends)];
  }
  SimaLineReader reader(Env::Default());
  ASSERT_TRUE(reader.Open(Write(content)));
  std::vector<std::pair<int64_t, std::string>> lines;
  while (!reader.AtEnd()) {
    std::string line(reader.ReadLine());
    lines.emplace_back(reader.LineStart(), std::move(line));
  }
  ASSERT_GT(lines.size(), 1u);
  EXPECT_EQ(lines.front().first, 3);
  for (const auto& [start, line] : lines) {
    ASSERT_EQ(content.substr(static_cast<size_t>(start), line.size()), line);
  }
  // Back from the last line to the first in steps of a few lines, then
  // forward again from the middle.
  std::vector<size_t> backwards;
  for (size_t i = lines.size() - 1; i > 0; i -= std::min<size_t>(i, 97)) backwards.push_back(i);
  backwards.push_back(0);
  for (const size_t i : backwards) {
    reader.Seek(lines[i].first);
    ASSERT_FALSE(reader.AtEnd());
    ASSERT_EQ(reader.ReadLine(), lines[i].second) << i;
    EXPECT_EQ(reader.LineStart(), lines[i].first);
  }
  reader.Seek(lines[lines.size() / 2].first);
  for (size_t i = lines.size() / 2; i < lines.size(); ++i) {
    ASSERT_EQ(reader.ReadLine(), lines[i].second) << i;
  }
  EXPECT_TRUE(reader.AtEnd());
}

TEST_F(SimaLineReaderTest, LineLongerThanTheBufferIsReadWhole) {
  std::string long_line;
  for (size_t i = 0; long_line.size() < 12 * kReaderBuffer; ++i) {
    long_line += static_cast<char>('a' + i % 26);
    if (i % 1000 == 999) long_line += ',';
  }
  const Lines lines = ReadContent("first\r\n" + long_line + "\r\nlast\r\n");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "first");
  EXPECT_TRUE(lines[1] == long_line) << "long line of " << lines[1].size() << " bytes differs";
  EXPECT_EQ(lines[2], "last");
}

TEST_F(SimaLineReaderTest, OpenRefusesWhatIsNoReadableFile) {
  const struct {
    const char* label;
    std::string name;
    int error;
  } cases[] = {
      {"missing file", folder_.Path("missing.sim"), ENOENT},
      {"missing folder", folder_.Path("no/file.sim"), ENOENT},
      {"folder", folder_.Root().string(), EISDIR},
      {"empty name", "", ENOENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    SimaLineReader reader(Env::Default());
    errno = 0;
    EXPECT_FALSE(reader.Open(c.name));
    EXPECT_EQ(errno, c.error);
    EXPECT_TRUE(reader.AtEnd());
  }
}

TEST_F(SimaLineReaderTest, OpenAgainStartsTheNewFileAfresh) {
  SimaLineReader reader(Env::Default());
  ASSERT_TRUE(reader.Open(Write("a\r")));
  EXPECT_EQ(reader.ReadLine(), "a");  // the LF check is still pending
  ASSERT_TRUE(reader.Open(Write("\nb\r\n")));
  EXPECT_EQ(reader.ReadLine(), "");
  EXPECT_EQ(reader.ReadLine(), "b");
  EXPECT_TRUE(reader.AtEnd());
}

TEST_F(SimaLineReaderTest, ReadFailureRaisesInOutError) {
  // Reading a process's own memory at address 0 fails with EIO.
  SimaLineReader reader(Env::Default());
  if (!reader.Open("/proc/self/mem")) GTEST_SKIP() << "no /proc/self/mem";
  try {
    reader.ReadLine();
    FAIL() << "no failure";
  } catch (const EInOutError& failure) {
    EXPECT_EQ(failure.ErrorNumber(), EInOutError::NumberForErrno(EIO));
    EXPECT_EQ(std::string(failure.what()), EInOutError::DescribeErrno(EIO));
  }
}

}  // namespace
}  // namespace vastrel
