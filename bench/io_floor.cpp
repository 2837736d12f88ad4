// The least work any converter of the input must do, written plainly and
// apart from the converter's own code: reads the input twice and writes
// files of the given sizes, 1 MiB a write. The converter's time against it
// is what the conversion's computing costs.
//
//   bench_io_floor INPUT OUTPUT_STEM SIZE...          reads with 256 KiB reads
//   bench_io_floor --cut INPUT OUTPUT_STEM SIZE...    also cuts every line at
//                                                    its LF and every field at
//                                                    its commas, one memchr a
//                                                    line end and one a field
//
// The outputs are OUTPUT_STEM.1, OUTPUT_STEM.2, ... of SIZE bytes each.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr size_t kReadSize = 256 * 1024;
constexpr size_t kWriteSize = 1024 * 1024;

// A file descriptor closed when it goes.
class File {
 public:
  File(const std::string& name, int flags) : fd_(::open(name.c_str(), flags | O_CLOEXEC, 0644)) {
    if (fd_ < 0) throw std::runtime_error("cannot open " + name);
  }
  ~File() { ::close(fd_); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

// Cuts the lines of `data` at their LF and each line's fields at their
// commas, adding every field's first byte to `touched`; gives the bytes
// after the last LF, which the next read completes.
size_t CutLines(const char* data, size_t size, size_t& fields, unsigned& touched) {
  const char* const end = data + size;
  const char* line = data;
  for (;;) {
    const char* line_end = static_cast<const char*>(std::memchr(line, '\n', end - line));
    if (line_end == nullptr) return end - line;
    for (const char* field = line;;) {
      touched += static_cast<unsigned char>(*field);
      ++fields;
      const char* comma = static_cast<const char*>(std::memchr(field, ',', line_end - field));
      if (comma == nullptr) break;
      field = comma + 1;
    }
    line = line_end + 1;
  }
}

// Reads the whole file with large reads, cutting its lines and fields when
// `cut`; gives the number of bytes, or of fields when cutting.
size_t ReadWhole(const std::string& name, bool cut) {
  const File file(name, O_RDONLY);
  // Room for a line left over from the read before, and the read itself.
  std::vector<char> buffer(2 * kReadSize);
  size_t kept = 0;
  size_t total = 0;
  size_t fields = 0;
  unsigned touched = 0;
  for (;;) {
    if (kept + kReadSize > buffer.size()) buffer.resize(2 * (kept + kReadSize));
    const ssize_t got = ::read(file.Get(), buffer.data() + kept, kReadSize);
    if (got < 0) throw std::runtime_error("cannot read " + name);
    if (got == 0) break;
    total += static_cast<size_t>(got);
    if (!cut) continue;
    const size_t size = kept + static_cast<size_t>(got);
    kept = CutLines(buffer.data(), size, fields, touched);
    std::memmove(buffer.data(), buffer.data() + size - kept, kept);
  }
  if (!cut) return total;
  // The last line, without a line end.
  if (kept > 0) {
    buffer[kept] = '\n';
    CutLines(buffer.data(), kept + 1, fields, touched);
  }
  return fields + (touched & 1);
}

void WriteFile(const std::string& name, size_t size, const char* zeros) {
  const File file(name, O_WRONLY | O_CREAT | O_TRUNC);
  while (size > 0) {
    const size_t part = size < kWriteSize ? size : kWriteSize;
    if (::write(file.Get(), zeros, part) != static_cast<ssize_t>(part)) {
      throw std::runtime_error("cannot write " + name);
    }
    size -= part;
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    std::vector<std::string> args(argv + 1, argv + argc);
    const bool cut = !args.empty() && args[0] == "--cut";
    if (cut) args.erase(args.begin());
    if (args.size() < 2) {
      std::fputs("usage: bench_io_floor [--cut] INPUT OUTPUT_STEM SIZE...\n", stderr);
      return 2;
    }
    const size_t work = ReadWhole(args[0], cut) + ReadWhole(args[0], cut);
    const auto zeros = std::make_unique<char[]>(kWriteSize);
    for (size_t i = 2; i < args.size(); ++i) {
      WriteFile(args[1] + "." + std::to_string(i - 1), std::stoull(args[i]), zeros.get());
    }
    return work == 0 ? 1 : 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_io_floor: %s\n", error.what());
    return 1;
  }
}
