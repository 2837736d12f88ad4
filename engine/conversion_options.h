// A run's settings, as one value: what the run reads and writes through, the
// encoding the user chose, whether the input is the standard input, and
// what to do when another run holds the output folder.
// Everything a reference names must outlive the run.
#pragma once

#include <optional>

#include "engine/files/env.h"
#include "engine/files/output_lock.h"
#include "engine/text/text_encoding.h"

namespace vastrel {

struct ConversionOptions {
  // What the run reads, writes and asks of the system through.
  Env& env = Env::Default();
  // The input's encoding; without it the run guesses.
  std::optional<TextEncoding> encoding = std::nullopt;
  // The input is the standard input, read from where it stands; the input
  // name then only names it in messages. The run closes it.
  bool standard_input = false;
  // Told when the run waits for another; without it the run fails at once.
  LockWaitNotice wait_for_lock = nullptr;
};

}  // namespace vastrel
