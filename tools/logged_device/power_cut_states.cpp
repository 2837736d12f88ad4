#include "tools/logged_device/power_cut_states.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>

namespace vastrel::tools {
namespace {

// Where the writes and flushes stand in the records.
struct LogLayout {
  std::vector<size_t> writes;   // record indices of the writes, in order
  std::vector<size_t> flushes;  // record indices of the flushes, in order
  size_t first_mark;            // record index, or records.size() without a mark
};

LogLayout Layout(const std::vector<LogRecord>& records) {
  LogLayout layout{{}, {}, records.size()};
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i].kind == RecordKind::kWrite) layout.writes.push_back(i);
    if (records[i].kind == RecordKind::kFlush) layout.flushes.push_back(i);
    if (records[i].kind == RecordKind::kMark) layout.first_mark = std::min(layout.first_mark, i);
  }
  return layout;
}

// The record indices that open and close the stretch after flush `flush`
// (0: the log's start), as a half-open range of records.
std::pair<size_t, size_t> Stretch(const LogLayout& layout, size_t flush, size_t record_count) {
  const size_t begin = flush == 0 ? 0 : layout.flushes[flush - 1] + 1;
  const size_t end = flush < layout.flushes.size() ? layout.flushes[flush] : record_count;
  return {begin, end};
}

// The writes of the stretch after flush `flush` that seed `seed` keeps.
std::vector<size_t> SubsetOfStretch(const std::vector<LogRecord>& records, const LogLayout& layout,
                                    size_t flush, uint64_t seed) {
  const auto [begin, end] = Stretch(layout, flush, records.size());
  std::mt19937_64 random(flush << 20 | seed);
  std::vector<size_t> kept;
  for (size_t i = begin; i < end; ++i) {
    if (records[i].kind == RecordKind::kWrite && (random() & 1) != 0) kept.push_back(i);
  }
  return kept;
}

// The writes before the stretch after flush `flush`.
std::vector<size_t> WritesBefore(const LogLayout& layout, size_t flush, size_t record_count) {
  const size_t begin = Stretch(layout, flush, record_count).first;
  return {layout.writes.begin(),
          std::lower_bound(layout.writes.begin(), layout.writes.end(), begin)};
}

}  // namespace

std::vector<PowerCutState> PowerCutStates(const std::vector<LogRecord>& records,
                                          int subsets_per_stretch) {
  const LogLayout layout = Layout(records);
  std::vector<PowerCutState> states;
  for (size_t k = 0; k <= layout.writes.size(); ++k) {
    // A cut just before write k + 1, or at the log's end.
    const size_t latest_cut = k < layout.writes.size() ? layout.writes[k] : records.size();
    states.push_back({"prefix:" + std::to_string(k), layout.first_mark < latest_cut});
  }
  for (size_t flush = 0; flush <= layout.flushes.size(); ++flush) {
    const auto [begin, end] = Stretch(layout, flush, records.size());
    const auto first = std::lower_bound(layout.writes.begin(), layout.writes.end(), begin);
    const auto last = std::lower_bound(layout.writes.begin(), layout.writes.end(), end);
    const std::vector<size_t> stretch_writes(first, last);
    std::set<std::vector<size_t>> seen;
    for (size_t count = 0; count <= stretch_writes.size(); ++count) {
      seen.insert({stretch_writes.begin(), stretch_writes.begin() + count});
    }
    for (int seed = 1; seed <= subsets_per_stretch; ++seed) {
      if (!seen.insert(SubsetOfStretch(records, layout, flush, seed)).second) continue;
      states.push_back({"subset:" + std::to_string(flush) + ":" + std::to_string(seed),
                        layout.first_mark < end});
    }
  }
  return states;
}

std::vector<size_t> StateWrites(const std::vector<LogRecord>& records, const std::string& name) {
  const LogLayout layout = Layout(records);
  std::istringstream fields(name);
  std::string family;
  size_t first = 0;
  char colon = ':';
  std::getline(fields, family, ':');
  if (family == "prefix" && fields >> first && fields.eof() && first <= layout.writes.size()) {
    return {layout.writes.begin(), layout.writes.begin() + static_cast<ptrdiff_t>(first)};
  }
  uint64_t seed = 0;
  if (family == "subset" && fields >> first >> colon >> seed && colon == ':' && fields.eof() &&
      first <= layout.flushes.size()) {
    std::vector<size_t> writes = WritesBefore(layout, first, records.size());
    const std::vector<size_t> kept = SubsetOfStretch(records, layout, first, seed);
    writes.insert(writes.end(), kept.begin(), kept.end());
    return writes;
  }
  throw std::invalid_argument("no state " + name + " in this log");
}

}  // namespace vastrel::tools
