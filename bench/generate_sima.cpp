// Writes a large, reproducible SIMA file for the benchmark, or the same points
// as a CSV file for ogr2ogr.
//
//   bench_generate_sima OUTPUT [POINTS [LOTS]]
//   bench_generate_sima --csv OUTPUT.csv [POINTS]
//
// POINTS defaults to 999,999 (the highest point number the converter holds);
// LOTS defaults to POINTS / 11 (about 76 MB for 999,999 points). The output depends only on the arguments: the
// random generator has a fixed seed and every number is formatted here.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

constexpr int64_t kMaxPoints = 999'999;
constexpr uint64_t kPointSeed = 0x5'1AA'0001;
constexpr uint64_t kLotSeed = 0x5'1AA'0002;

// Shift_JIS bytes of 基準点 (control point), 画地 (lot) and 座標ﾃﾞｰﾀ.
constexpr std::string_view kPointPrefix = "\x8A\xEE\x8F\x80\x93\x5F";
constexpr std::string_view kLotPrefix = "\x89\xE6\x92\x6E";
constexpr std::string_view kCoordinateData = "\x8D\xC0\x95\x57\xC3\xDE\xB0\xC0";

// A file written through a large buffer; Close reports any failure.
class OutputFile {
 public:
  explicit OutputFile(const std::string& name)
      : file_(std::fopen(name.c_str(), "wb")), buffer_(new char[kBufferSize]) {
    if (file_ == nullptr) throw std::runtime_error("cannot create " + name);
    std::setvbuf(file_, nullptr, _IONBF, 0);
  }
  ~OutputFile() {
    if (file_ != nullptr) std::fclose(file_);
  }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Write(std::string_view text) {
    if (used_ + text.size() > kBufferSize) Flush();
    if (text.size() > kBufferSize) {
      WriteAll(text);
      return;
    }
    std::memcpy(buffer_.get() + used_, text.data(), text.size());
    used_ += text.size();
  }

  // The decimal digits of `value`.
  void WriteInteger(int64_t value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    Write(std::string_view(digits, result.ptr - digits));
  }

  // `millis` thousandths as a decimal with exactly three decimals: -12345.678.
  void WriteMillis(int64_t millis) {
    if (millis < 0) Write("-");
    const uint64_t magnitude = millis < 0 ? -static_cast<uint64_t>(millis) : millis;
    WriteInteger(static_cast<int64_t>(magnitude / 1000));
    const auto fraction = static_cast<unsigned>(magnitude % 1000);
    const char decimals[4] = {'.', static_cast<char>('0' + fraction / 100),
                              static_cast<char>('0' + fraction / 10 % 10),
                              static_cast<char>('0' + fraction % 10)};
    Write(std::string_view(decimals, sizeof decimals));
  }

  void Close() {
    Flush();
    FILE* file = file_;
    file_ = nullptr;
    if (std::fclose(file) != 0) throw std::runtime_error("cannot close the output");
  }

 private:
  static constexpr size_t kBufferSize = size_t{8} << 20;

  void Flush() {
    WriteAll(std::string_view(buffer_.get(), used_));
    used_ = 0;
  }

  void WriteAll(std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
      throw std::runtime_error("cannot write the output");
    }
  }

  FILE* file_;
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
};

// A value in [low, high]; the modulo bias is far too small to matter here.
int64_t Uniform(std::mt19937_64& random, int64_t low, int64_t high) {
  return low + static_cast<int64_t>(random() % static_cast<uint64_t>(high - low + 1));
}

struct Point {
  int64_t number;
  int64_t x_millis;  // northing, as in the plane rectangular system
  int64_t y_millis;  // easting
  int64_t h_millis;
};

// The points 1..count, the same sequence for the SIMA and the CSV output.
class PointSource {
 public:
  Point Next() {
    Point point{++number_, 0, 0, 0};
    point.x_millis = Uniform(random_, -150'000'000, 150'000'000);
    point.y_millis = Uniform(random_, -150'000'000, 150'000'000);
    point.h_millis = Uniform(random_, 0, 900'000);
    return point;
  }

 private:
  std::mt19937_64 random_{kPointSeed};
  int64_t number_ = 0;
};

void WritePointName(OutputFile& out, int64_t number) {
  out.Write(kPointPrefix);
  out.WriteInteger(number);
}

void WritePoints(OutputFile& out, int64_t count) {
  PointSource source;
  for (int64_t i = 0; i < count; ++i) {
    const Point point = source.Next();
    out.Write("A01,");
    out.WriteInteger(point.number);
    out.Write(",");
    WritePointName(out, point.number);
    out.Write(",");
    out.WriteMillis(point.x_millis);
    out.Write(",");
    out.WriteMillis(point.y_millis);
    out.Write(",");
    out.WriteMillis(point.h_millis);
    out.Write(",\r\n");
  }
}

// Lots of 4 to 12 existing points; every third lot is open (type 2), the
// others closed (type 1).
void WriteLots(OutputFile& out, int64_t lots, int64_t points) {
  std::mt19937_64 random{kLotSeed};
  for (int64_t lot = 1; lot <= lots; ++lot) {
    out.Write("D00,");
    out.WriteInteger(lot);
    out.Write(",");
    out.Write(kLotPrefix);
    out.WriteInteger(lot);
    out.Write(lot % 3 == 0 ? ",2,\r\n" : ",1,\r\n");
    const int64_t corners = Uniform(random, 4, 12);
    for (int64_t corner = 0; corner < corners; ++corner) {
      const int64_t number = Uniform(random, 1, points);
      out.Write("B01,");
      out.WriteInteger(number);
      out.Write(",");
      WritePointName(out, number);
      out.Write(",\r\n");
    }
    out.Write("D99,\r\n");
  }
}

void WriteSima(const std::string& name, int64_t points, int64_t lots) {
  OutputFile out(name);
  out.Write("G00,01,Vastrel benchmark,\r\n");
  out.Write("Z00,");
  out.Write(kCoordinateData);
  out.Write(",\r\n");
  out.Write("A00,\r\n");
  WritePoints(out, points);
  out.Write("A99,\r\n");
  WriteLots(out, lots, points);
  out.Write("A99,\r\n");
  out.Close();
}

void WriteCsv(const std::string& name, int64_t points) {
  OutputFile out(name);
  out.Write("number,name,X,Y,Z\n");
  PointSource source;
  for (int64_t i = 0; i < points; ++i) {
    const Point point = source.Next();
    out.WriteInteger(point.number);
    out.Write(",");
    WritePointName(out, point.number);
    out.Write(",");
    out.WriteMillis(point.x_millis);
    out.Write(",");
    out.WriteMillis(point.y_millis);
    out.Write(",");
    out.WriteMillis(point.h_millis);
    out.Write("\n");
  }
  out.Close();
}

// The whole of `text` as a count in [low, high]; throws otherwise.
int64_t ParseCount(std::string_view text, int64_t low, int64_t high) {
  int64_t value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size() || value < low ||
      value > high) {
    throw std::invalid_argument("not a count from " + std::to_string(low) + " to " +
                                std::to_string(high) + ": " + std::string(text));
  }
  return value;
}

int Usage() {
  std::fputs(
      "usage: bench_generate_sima OUTPUT [POINTS [LOTS]]\n"
      "       bench_generate_sima --csv OUTPUT.csv [POINTS]\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const bool csv = argc > 1 && std::string_view(argv[1]) == "--csv";
  const int first = csv ? 2 : 1;
  const int arguments = argc - first;
  if (arguments < 1 || arguments > (csv ? 2 : 3)) return Usage();
  try {
    const std::string output = argv[first];
    const int64_t points = arguments > 1 ? ParseCount(argv[first + 1], 1, kMaxPoints) : kMaxPoints;
    if (csv) {
      WriteCsv(output, points);
    } else {
      const int64_t lots = arguments > 2 ? ParseCount(argv[first + 2], 0, kMaxPoints) : points / 11;
      WriteSima(output, points, lots);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_generate_sima: %s\n", error.what());
    return 1;
  }
  return 0;
}
