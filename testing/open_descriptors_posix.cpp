/*
 * Counts the open descriptors as the entries of /proc/self/fd, the one that lists them included.
 */
#include <filesystem>

#include "testing/scratch_files.h"

namespace vastrel::testing {

int OpenDescriptorCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

}  // namespace vastrel::testing
