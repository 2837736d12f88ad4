// The log of a write-logging block device: every write that reached the
// device (its offset and bytes), every flush (an fsync of the device, after
// which every write before it is on the disk) and every mark a caller set,
// in the order the device took them.
//
// A WriteLogAppender creates its file and appends each record with one
// write(), so that a record is in the log before the device acknowledges
// what it records. ReadWriteLog() loads a whole log into records that own
// their bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/logged_device/system_file.h"

namespace vastrel::tools {

enum class RecordKind : uint32_t { kWrite = 1, kFlush = 2, kMark = 3 };

struct LogRecord {
  RecordKind kind;
  uint64_t offset = 0;     // of a write, in bytes from the start of the device
  std::string bytes = {};  // of a write
};

class WriteLogAppender {
 public:
  // Creates or empties the log at `path`; throws std::runtime_error when it
  // cannot.
  explicit WriteLogAppender(const std::string& path);

  // Each gives 0, or the errno of a failed append.
  int AppendWrite(uint64_t offset, std::string_view bytes);
  int AppendFlush();
  int AppendMark();

 private:
  int Append(RecordKind kind, uint64_t offset, std::string_view bytes);

  SystemFile file_;
  uint64_t end_ = 0;
};

// The records of the log at `path`, in order; throws std::runtime_error
// when it cannot be read or ends inside a record.
std::vector<LogRecord> ReadWriteLog(const std::string& path);

}  // namespace vastrel::tools
