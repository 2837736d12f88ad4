// The marks of line stops and commas: the fast marking against the plain
// one on seeded random buffers, each byte that matters at every offset near
// the edges of a word and of the 16-byte loads, and the reader's lines and
// fields over reads of every size against a plain cut of the whole text.
#include "engine/sima/line_marks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files/env.h"
#include "engine/sima/fields.h"
#include "engine/sima/sima_reader.h"

namespace vastrel {
namespace {

using namespace std::string_view_literals;
using Marks = std::vector<uint64_t>;

constexpr uint64_t kUntouched = 0xA5A5A5A5A5A5A5A5;

bool IsStop(char byte) { return byte == '\r' || byte == '\n' || byte == '\x1A'; }

struct Marked {
  Marks stops, commas;
};

// The marks of data[0, size) as `mark` makes them from `first_word` on,
// over arrays that hold kUntouched before.
template <typename Mark>
Marked MarkWith(Mark mark, std::string_view data, size_t first_word) {
  Marked marked{Marks(MarkWordsFor(data.size()), kUntouched),
                Marks(MarkWordsFor(data.size()), kUntouched)};
  mark(data.data(), first_word, data.size(), marked.stops.data(), marked.commas.data());
  return marked;
}

// The first position in [at, end) of a byte that `is_marked`, or `end`.
template <typename IsMarked>
size_t FindPlainly(std::string_view data, size_t at, size_t end, IsMarked is_marked) {
  while (at < end && !is_marked(data[at])) ++at;
  return at;
}

struct RandomMix {
  const char* label;
  std::string_view frequent;  // drawn half of the time
};

TEST(LineMarksTest, FastMarkingAndFindMarkAgreeWithThePlainOnRandomBuffers) {
  const RandomMix mixes[] = {
      {"line stops and commas", "\r\n\x1A,"sv},
      {"CR LF lines of fields", "\r\n,,,,"sv},
      {"bytes above 0x7F that share the low bits", "\x8D\x8A\x9A\xAC\r,"sv},
      {"control bytes beside the stops", "\t\x0B\x0C\x0E\x19\x1B\0\r"sv},
  };
  const size_t sizes[] = {0, 1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 128, 129, 200, 1000};
  std::mt19937 random(34);
  for (const RandomMix& mix : mixes) {
    for (const size_t size : sizes) {
      for (int round = 0; round < 20; ++round) {
        std::string data(size, '\0');
        for (char& byte : data) {
          byte = random() % 2 == 0 ? mix.frequent[random() % mix.frequent.size()]
                                   : static_cast<char>(random() % 256);
        }
        for (size_t first_word = 0; first_word <= size / kBytesPerMarkWord + 1; ++first_word) {
          SCOPED_TRACE(testing::Message() << mix.label << ", size " << size << ", round " << round
                                          << ", from word " << first_word);
          const Marked fast = MarkWith(MarkLineBytes, data, first_word);
          const Marked plain = MarkWith(MarkLineBytesPlain, data, first_word);
          ASSERT_EQ(fast.stops, plain.stops);
          ASSERT_EQ(fast.commas, plain.commas);
        }
        // Marks past `end` stand for the bytes after it, as the next
        // lines of a buffer: FindMark stops at `end` all the same.
        const Marked marked = MarkWith(MarkLineBytes, data, 0);
        for (size_t end = size >= 3 ? size - 3 : 0; end <= size; ++end) {
          for (size_t at = 0; at <= end; ++at) {
            SCOPED_TRACE(testing::Message()
                         << mix.label << ", size " << size << ", " << at << " to " << end);
            ASSERT_EQ(FindMark(marked.stops.data(), at, end), FindPlainly(data, at, end, IsStop));
            ASSERT_EQ(FindMark(marked.commas.data(), at, end),
                      FindPlainly(data, at, end, [](char byte) { return byte == ','; }));
          }
        }
      }
    }
  }
}

struct LoneByte {
  char byte;
  bool stop;
  bool comma;
};

// One byte that matters amid letters, at every offset of buffers whose ends
// fall around the 16-byte loads and the 64-byte words: exactly its own
// mark, found from every position before it and none after it.
TEST(LineMarksTest, EachByteIsMarkedAtEveryOffset) {
  const LoneByte bytes[] = {
      {'\r', true, false},    {'\n', true, false},    {'\x1A', true, false},
      {',', false, true},     {'\x8D', false, false}, {'\x8A', false, false},
      {'\x9A', false, false}, {'\xAC', false, false}, {'\t', false, false},
      {'\0', false, false},   {'\x1B', false, false}, {'\x0C', false, false},
      {'\xFF', false, false},
  };
  const size_t sizes[] = {1, 15, 16, 17, 47, 48, 49, 63, 64, 65, 80, 127, 128, 129};
  for (const LoneByte& lone : bytes) {
    for (const size_t size : sizes) {
      for (size_t offset = 0; offset < size; ++offset) {
        SCOPED_TRACE(testing::Message() << "byte " << static_cast<int>(lone.byte & 0xFF)
                                        << ", size " << size << ", offset " << offset);
        std::string data(size, 'x');
        data[offset] = lone.byte;
        const Marked marked = MarkWith(MarkLineBytes, data, 0);
        for (const auto& [marks, expected] :
             {std::pair{&marked.stops, lone.stop}, std::pair{&marked.commas, lone.comma}}) {
          Marks alone(MarkWordsFor(size), kUntouched);
          for (size_t word = 0; word * kBytesPerMarkWord < size; ++word) alone[word] = 0;
          if (expected) alone[offset / kBytesPerMarkWord] |= uint64_t{1} << offset % 64;
          ASSERT_EQ(*marks, alone);
          for (size_t at = 0; at <= size; ++at) {
            const size_t found = expected && at <= offset ? offset : size;
            ASSERT_EQ(FindMark(marks->data(), at, size), found) << "from " << at;
          }
        }
      }
    }
  }
}

// A pipe whose reads give at most the next of `sizes` bytes, in turn.
class ChoppedInput : public File {
 public:
  ChoppedInput(std::string content, std::vector<size_t> sizes)
      : content_(std::move(content)), sizes_(std::move(sizes)) {}

  int64_t Read(void* data, size_t size) override {
    size = std::min({size, sizes_[next_++ % sizes_.size()], content_.size() - at_});
    std::memcpy(data, content_.data() + at_, size);
    at_ += size;
    return static_cast<int64_t>(size);
  }
  int64_t WriteAt(const void*, size_t, uint64_t) override { return -1; }
  int64_t Seek(uint64_t) override { return -1; }
  int64_t Position() override { return -1; }
  int Status(FileStatus* status) override {
    *status = {};
    return 0;
  }
  int Sync() override { return -1; }
  void StartSync(uint64_t, uint64_t) override {}
  int TakePermissionsOf(const FileStatus&) override { return 0; }
  int Close() override { return 0; }

 private:
  std::string content_;
  std::vector<size_t> sizes_;
  size_t at_ = 0;
  size_t next_ = 0;
};

// The lines of `content` by the reader's rules, each cut into its fields:
// repeatedly SplitField while anything is left, with what is left after
// each field.
using CutLines = std::vector<std::vector<std::pair<std::string, std::string>>>;

CutLines CutPlainly(std::string_view content) {
  CutLines lines;
  content = content.substr(0, content.find('\x1A'));
  while (!content.empty()) {
    const size_t end = std::min(content.find_first_of("\r\n"), content.size());
    std::string_view rest = content.substr(0, end);
    auto& fields = lines.emplace_back();
    do {
      const std::string_view field = SplitField(rest);
      fields.emplace_back(field, rest);
    } while (!rest.empty());
    const bool crlf = content.substr(end).starts_with("\r\n");
    content.remove_prefix(std::min(content.size(), end + (crlf ? 2 : 1)));
  }
  return lines;
}

CutLines CutByReader(SimaLineReader& reader) {
  CutLines lines;
  while (!reader.AtEnd()) {
    const std::string_view line = reader.ReadLine();
    FieldCursor fields = reader.LineFields();
    auto& cut = lines.emplace_back();
    do {
      const std::string_view field = fields.Next();
      cut.emplace_back(field, fields.Rest());
    } while (!fields.Rest().empty());
    EXPECT_EQ(fields.Rest().data(), line.data() + line.size());
  }
  return lines;
}

// Random records of fields (bytes above 0x7F among them) with every kind
// of line end, and lines long enough to make the buffer grow.
std::string RandomRecords(std::mt19937& random, size_t size, size_t longest_field) {
  const std::string_view line_ends[] = {"\r\n"sv, "\r"sv, "\n"sv, "\r\n"sv};
  const std::string_view field_bytes = "A01.-9 \x81\x40\x93\x5F\xFF\x80\t"sv;
  std::string content;
  while (content.size() < size) {
    for (int field = random() % 8; field >= 0; --field) {
      for (size_t length = random() % (longest_field + 1); length > 0; --length) {
        content += field_bytes[random() % field_bytes.size()];
      }
      if (field > 0 || random() % 2 == 0) content += ',';
    }
    content += line_ends[random() % std::size(line_ends)];
  }
  return content;
}

struct ReadCase {
  const char* label;
  std::vector<size_t> read_sizes;
  size_t content_size;
  size_t longest_field;
  std::string_view tail;  // after the records
};

// Whatever sizes the reads come in, CR LF split between two of them
// included, the reader's lines and fields are the plain cut's.
TEST(LineMarksTest, ReaderCutsLinesAndFieldsAsThePlainCutOverReadsOfEverySize) {
  constexpr size_t kBuffer = 128 * 1024;  // the reader's
  const ReadCase cases[] = {
      {"a byte a read", {1}, 20'000, 12, ""sv},
      {"reads around the loads and words", {15, 16, 17, 63, 64, 65, 2}, 200'000, 40, "\r"sv},
      {"reads around the buffer", {kBuffer - 1, 3, kBuffer + 1, 1}, 3 * kBuffer, 30, "\r\n"sv},
      {"fields longer than the buffer", {4096, 1, 100'000}, 3 * kBuffer, kBuffer, "last"sv},
      {"0x1A ends it",
       {7, 64},
       50'000,
       20,
       "\x1A"
       "after\r\n"sv},
  };
  std::mt19937 random(34);
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string content =
        RandomRecords(random, c.content_size, c.longest_field) + std::string(c.tail);
    SimaLineReader reader(Env::Default());
    reader.Open(std::make_unique<ChoppedInput>(content, c.read_sizes));
    const CutLines expected = CutPlainly(content);
    const CutLines cut = CutByReader(reader);
    ASSERT_EQ(cut.size(), expected.size());
    for (size_t line = 0; line < cut.size(); ++line) ASSERT_EQ(cut[line], expected[line]) << line;
  }
}

}  // namespace
}  // namespace vastrel
