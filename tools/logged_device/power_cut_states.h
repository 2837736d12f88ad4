// The states in which a power cut may leave a disk whose writes and flushes
// a write log (write_log.h) holds. After a flush, every write before it is
// on the disk; of the writes since the last flush, the disk's cache may
// have written out any subset, in any order. Two families of states stand
// for that:
//   prefix:K    the first K writes, in order, for K from 0 to all of them
//               (the states dm-log-writes replays);
//   subset:F:S  every write before the log's F-th flush (none for F = 0),
//               and the writes between it and the next flush, or the log's
//               end, that the random choice seeded with S keeps (each with
//               even chance): what a cut at that next flush may leave.
// A state counts as after the mark when some cut that can leave it lies
// after the log's first mark: the mark is set when the run under test has
// reported success, so such a state must hold the run's result.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/logged_device/write_log.h"

namespace vastrel::tools {

struct PowerCutState {
  std::string name;
  bool after_mark;
};

// Every prefix state, and for each stretch between flushes the subset
// states seeded 1 to `subsets_per_stretch`, less those that keep the same
// writes as a prefix or as a subset listed before.
std::vector<PowerCutState> PowerCutStates(const std::vector<LogRecord>& records,
                                          int subsets_per_stretch);

// The writes that the state named `name` holds, as indices into `records`
// in log order; throws std::invalid_argument for a name that names no state
// of this log.
std::vector<size_t> StateWrites(const std::vector<LogRecord>& records, const std::string& name);

}  // namespace vastrel::tools
