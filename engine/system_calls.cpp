/*
 * Routes system calls through one global pointer to a table, which ScopedSystemCalls swaps and its
 * destructor restores.
 */
#include "engine/system_calls.h"

#include <fcntl.h>
#include <unistd.h>

namespace vastrel {
namespace {

// ::open is variadic, so the table needs a function with fixed parameters.
int RealOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

constexpr SystemCalls kRealCalls = {RealOpen, ::read, ::pread, ::pwrite, ::fstat, ::close};

const SystemCalls* current_calls = &kRealCalls;

}  // namespace

const SystemCalls& RealSystemCalls() { return kRealCalls; }

const SystemCalls& CurrentSystemCalls() { return *current_calls; }

ScopedSystemCalls::ScopedSystemCalls(const SystemCalls& calls) : previous_(current_calls) {
  // Only the address is kept: `calls` must outlive the scope.
  current_calls = &calls;
}

ScopedSystemCalls::~ScopedSystemCalls() { current_calls = previous_; }

}  // namespace vastrel
