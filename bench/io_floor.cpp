// The disk work of a conversion without its computing: reads the input twice
// and writes files of the given sizes, 1 MiB a write. The converter's time
// against it is what the computing costs.
//
//   bench_io_floor INPUT OUTPUT_STEM SIZE...          reads with 256 KiB reads
//   bench_io_floor --cut INPUT OUTPUT_STEM SIZE...    also cuts every line and
//                                                    field through the
//                                                    converter's reader
//
// The outputs are OUTPUT_STEM.1, OUTPUT_STEM.2, ... of SIZE bytes each.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files/env.h"
#include "engine/files/unique_fd.h"
#include "engine/sima/fields.h"
#include "engine/sima/sima_reader.h"

namespace {

constexpr size_t kReadSize = 256 * 1024;
constexpr size_t kWriteSize = 1024 * 1024;

// Reads the whole file with large reads; gives the number of bytes.
size_t ReadWhole(const std::string& name, char* buffer) {
  const vastrel::UniqueFd file(vastrel::Env::Default(), ::open(name.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.IsOpen()) throw std::runtime_error("cannot open " + name);
  size_t total = 0;
  for (;;) {
    const ssize_t got = ::read(file.Get(), buffer, kReadSize);
    if (got < 0) throw std::runtime_error("cannot read " + name);
    if (got == 0) return total;
    total += static_cast<size_t>(got);
  }
}

// Reads the file through the converter's reader and cuts every line into its
// fields; gives the number of fields.
size_t CutWhole(const std::string& name) {
  vastrel::SimaLineReader reader(vastrel::Env::Default());
  if (!reader.Open(name)) throw std::runtime_error("cannot open " + name);
  size_t fields = 0;
  while (!reader.AtEnd()) {
    std::string_view rest = reader.ReadLine();
    do {
      vastrel::SplitField(rest);
      ++fields;
    } while (!rest.empty());
  }
  reader.Close();
  return fields;
}

void WriteFile(const std::string& name, size_t size, const char* zeros) {
  const vastrel::UniqueFd file(
      vastrel::Env::Default(),
      ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!file.IsOpen()) throw std::runtime_error("cannot create " + name);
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
    size_t work = 0;
    if (cut) {
      work = CutWhole(args[0]) + CutWhole(args[0]);
    } else {
      const auto buffer = std::make_unique<char[]>(kReadSize);
      work = ReadWhole(args[0], buffer.get()) + ReadWhole(args[0], buffer.get());
    }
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
