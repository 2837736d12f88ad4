// Where a line of a SIMA input stands, as the walk (sima_walk.h) hands it
// with each record.
#pragma once

#include <cstdint>

namespace vastrel {

// A line's number (from 1) and the byte offset of its start, counted from
// where the first pass began reading: the file's start for an input opened
// by name, past a byte-order mark for line 1.
struct LinePlace {
  int64_t number;
  int64_t start;
};

}  // namespace vastrel
