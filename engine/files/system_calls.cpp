/*
 * Holds one program-wide pointer to the call table in force, initially the real calls; a scope
 * swaps it and its destructor puts the former table back, so nested scopes must end in reverse
 * order.
 */
#include "engine/files/system_calls.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

namespace vastrel {
namespace {

// ::open is variadic, so its address does not fit the table's three-argument pointer.
int RealOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

int RealStat(const char* path, struct stat* status) { return ::stat(path, status); }

int RealRename(const char* from, const char* to, unsigned flags) {
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
}

// Filled by position: the order must follow the fields of SystemCalls.
constexpr SystemCalls kRealCalls = {
    RealOpen, ::read,  ::pread,     ::pwrite, ::fstat, ::close,  RealStat, RealRename,
    ::unlink, ::lseek, ::fdatasync, ::fsync,  ::flock, ::fchmod, ::fchown, ::sync_file_range};

const SystemCalls* current_calls = &kRealCalls;

}  // namespace

const SystemCalls& RealSystemCalls() { return kRealCalls; }

const SystemCalls& CurrentSystemCalls() { return *current_calls; }

ScopedSystemCalls::ScopedSystemCalls(const SystemCalls& calls) : previous_(current_calls) {
  current_calls = &calls;
}

ScopedSystemCalls::~ScopedSystemCalls() { current_calls = previous_; }

}  // namespace vastrel
