// logged_device: a write-logging block device and the replay of its log,
// for scripts/power-cut-check.
//
//   logged_device serve IMAGE LOG MOUNTPOINT
//       serves IMAGE, changed in place, as MOUNTPOINT/disk and logs what
//       reaches it into LOG (fuse_device.h); a write to MOUNTPOINT/mark
//       marks the log. Runs until MOUNTPOINT is unmounted.
//   logged_device states LOG SUBSETS
//       prints the power-cut states of LOG, one a line, "NAME before" or
//       "NAME after" the mark (power_cut_states.h), with SUBSETS random
//       subsets for each stretch between flushes; and on standard error the
//       count of writes and flushes and where the mark stands.
//   logged_device replay START LOG NAME OUT
//       writes OUT: START, the image as it was when LOG began, with the
//       writes of state NAME.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

#include "tools/logged_device/fuse_device.h"
#include "tools/logged_device/power_cut_states.h"
#include "tools/logged_device/system_file.h"
#include "tools/logged_device/write_log.h"

namespace vastrel::tools {
namespace {

std::runtime_error SystemError(const std::string& what) {
  return std::runtime_error(what + ": " + std::strerror(errno));
}

// Copies `from` into a new `to` of the same size, leaving its holes holes.
void CopySparse(const std::string& from, const std::string& to) {
  const SystemFile source(from, O_RDONLY);
  struct stat status;
  if (!source.IsOpen() || ::fstat(source.Get(), &status) != 0) throw SystemError(from);
  SystemFile target(to, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!target.IsOpen() || ::ftruncate(target.Get(), status.st_size) != 0) throw SystemError(to);
  off_t data = 0;
  while ((data = ::lseek(source.Get(), data, SEEK_DATA)) >= 0) {
    const off_t hole = ::lseek(source.Get(), data, SEEK_HOLE);
    if (hole < 0) throw SystemError(from);
    off_t in = data;
    off_t out = data;
    while (in < hole) {
      const ssize_t copied = ::copy_file_range(source.Get(), &in, target.Get(), &out,
                                               static_cast<size_t>(hole - in), 0);
      if (copied < 0) throw SystemError(to);
      if (copied == 0) throw std::runtime_error(from + ": changed while copied");
    }
    data = hole;
  }
  if (errno != ENXIO) throw SystemError(from);
  if (target.Close() != 0) throw SystemError(to);
}

void Replay(const std::string& start, const std::string& log, const std::string& name,
            const std::string& out) {
  const std::vector<LogRecord> records = ReadWriteLog(log);
  const std::vector<size_t> writes = StateWrites(records, name);
  CopySparse(start, out);
  SystemFile image(out, O_WRONLY);
  if (!image.IsOpen()) throw SystemError(out);
  for (const size_t index : writes) {
    const LogRecord& write = records[index];
    const int error = image.WriteAllAt(write.bytes.data(), write.bytes.size(), write.offset);
    if (error != 0) throw std::runtime_error(out + ": " + std::strerror(error));
  }
  if (image.Close() != 0) throw SystemError(out);
}

// The states on standard output; on standard error, what the log holds.
void PrintStates(const std::string& log, int subsets) {
  const std::vector<LogRecord> records = ReadWriteLog(log);
  size_t writes = 0, bytes = 0, flushes = 0, writes_before_mark = 0;
  bool marked = false;
  for (const LogRecord& record : records) {
    if (record.kind == RecordKind::kWrite) {
      ++writes;
      bytes += record.bytes.size();
      if (!marked) ++writes_before_mark;
    }
    if (record.kind == RecordKind::kFlush) ++flushes;
    if (record.kind == RecordKind::kMark) marked = true;
  }
  std::fprintf(stderr, "%zu writes (%zu KiB) and %zu flushes, ", writes, bytes / 1024, flushes);
  if (marked) {
    std::fprintf(stderr, "the mark after write %zu\n", writes_before_mark);
  } else {
    std::fputs("no mark\n", stderr);
  }
  for (const PowerCutState& state : PowerCutStates(records, subsets)) {
    std::printf("%s %s\n", state.name.c_str(), state.after_mark ? "after" : "before");
  }
}

}  // namespace
}  // namespace vastrel::tools

int main(int argc, char** argv) {
  using namespace vastrel::tools;
  const std::string command = argc > 1 ? argv[1] : "";
  try {
    if (command == "serve" && argc == 5) return ServeLoggedDevice(argv[2], argv[3], argv[4]);
    if (command == "states" && argc == 4) {
      PrintStates(argv[2], std::stoi(argv[3]));
      return 0;
    }
    if (command == "replay" && argc == 6) {
      Replay(argv[2], argv[3], argv[4], argv[5]);
      return 0;
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "logged_device: %s\n", error.what());
    return 1;
  }
  std::fputs(
      "usage: logged_device serve IMAGE LOG MOUNTPOINT\n"
      "       logged_device states LOG SUBSETS\n"
      "       logged_device replay START LOG STATE OUT\n",
      stderr);
  return 2;
}
