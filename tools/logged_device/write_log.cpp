/*
 * Stores a log as back-to-back records, each a 16-byte header in the machine's own byte order
 * followed by a write's bytes, with no index. Appending keeps the end of the last whole record in
 * end_; reading steps from header to header by the sizes found there. As a wrong size would
 * misplace all that follows, reading throws at the first record that does not fit.
 */
#include "tools/logged_device/write_log.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace vastrel::tools {
namespace {

// A record on the disk: this header, then `size` bytes for a write.
struct RecordHeader {
  uint32_t kind;
  uint32_t size;
  uint64_t offset;
};

// The whole file at `path`; nothing, with errno set, when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path) {
  const SystemFile file(path, O_RDONLY);
  if (!file.IsOpen()) return std::nullopt;
  std::string content;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t count = ::read(file.Get(), buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return std::nullopt;
    if (count == 0) return content;
    content.append(buffer, static_cast<size_t>(count));
  }
}

}  // namespace

WriteLogAppender::WriteLogAppender(const std::string& path)
    : file_(path, O_WRONLY | O_CREAT | O_TRUNC, 0600) {
  if (!file_.IsOpen()) throw std::runtime_error(path + ": " + std::strerror(errno));
}

int WriteLogAppender::AppendWrite(uint64_t offset, std::string_view bytes) {
  return Append(RecordKind::kWrite, offset, bytes);
}

int WriteLogAppender::AppendFlush() { return Append(RecordKind::kFlush, 0, {}); }

int WriteLogAppender::AppendMark() { return Append(RecordKind::kMark, 0, {}); }

int WriteLogAppender::Append(RecordKind kind, uint64_t offset, std::string_view bytes) {
  const RecordHeader header{static_cast<uint32_t>(kind), static_cast<uint32_t>(bytes.size()),
                            offset};
  std::string record(reinterpret_cast<const char*>(&header), sizeof header);
  record.append(bytes);
  const int error = file_.WriteAllAt(record.data(), record.size(), end_);
  // Moves only once the whole record is written, so the append after a failed one starts at the
  // same offset and overwrites its partial bytes.
  if (error == 0) end_ += record.size();
  return error;
}

std::vector<LogRecord> ReadWriteLog(const std::string& path) {
  const std::optional<std::string> log = ReadWholeFile(path);
  if (!log) throw std::runtime_error(path + ": " + std::strerror(errno));
  std::vector<LogRecord> records;
  size_t position = 0;
  while (position < log->size()) {
    RecordHeader header;
    // position never passes log->size(), so this subtraction cannot wrap, and no sum with a size
    // from the file can overflow.
    if (log->size() - position < sizeof header) throw std::runtime_error(path + ": cut short");
    // Copied out because a header may be unaligned: after a 5-byte write at the log's start, the
    // next begins at byte 21.
    std::memcpy(&header, log->data() + position, sizeof header);
    position += sizeof header;
    if (log->size() - position < header.size) throw std::runtime_error(path + ": cut short");
    if (header.kind < 1 || header.kind > 3) throw std::runtime_error(path + ": not a write log");
    records.push_back(
        {static_cast<RecordKind>(header.kind), header.offset, log->substr(position, header.size)});
    position += header.size;
  }
  return records;
}

}  // namespace vastrel::tools
