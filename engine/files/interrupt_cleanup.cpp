// The list of files to remove, which both platforms' handlers walk.
#include "engine/files/interrupt_cleanup.h"

#include <chrono>
#include <thread>
#include <utility>

namespace vastrel {
namespace {

std::atomic<CleanupEntry*> listed{nullptr};
// Set once a removal has begun; the program ends when it is done.
std::atomic<bool> removing{false};

// Two notes by turns: the handler reads the one in force while the next is
// written.
std::string notes[2];
std::atomic<int> note_in_force{-1};

static_assert(std::atomic<CleanupEntry*>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

// A removal runs on a thread of its own (on Windows): it may still read the
// entry, and it would miss a file listed now.
[[noreturn]] void AwaitProgramEnd() {
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace

CleanupEntry::CleanupEntry(std::string path) : path_(std::move(path)) {
  next_.store(listed.load());
  listed.store(this);
  if (removing.load()) AwaitProgramEnd();
}

CleanupEntry::~CleanupEntry() {
  std::atomic<CleanupEntry*>* link = &listed;
  while (link->load() != this) link = &link->load()->next_;
  link->store(next_.load());
  if (removing.load()) AwaitProgramEnd();
}

void RemoveListedFiles() {
  removing.store(true);
  for (CleanupEntry* entry = listed.load(); entry != nullptr; entry = entry->next_.load()) {
    CleanupEntry::RemoveFile(entry->path_);
  }
  if (const int note = note_in_force.load(); note >= 0) WriteInterruptNote(notes[note]);
}

void SetInterruptNote(std::string note) {
  const int next = note_in_force.load() == 0 ? 1 : 0;
  notes[next] = std::move(note);
  note_in_force.store(next);
}

}  // namespace vastrel
