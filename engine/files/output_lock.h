// One run at a time on the output files of a folder.
//
// An OutputFolderLock holds the Env's lock on the folder that a run's
// layers go to, for its lifetime: a run takes it before it makes its first
// temporary and gives it back after its commit or roll-back. Runs into one
// folder wait for each other even when their output names differ. Where the
// folder cannot be opened (the run then fails when it creates its files) or
// its file system has no locks (NFS gives none for a folder), the run goes
// on unlocked.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/files/env.h"

namespace vastrel {

// Called once, with a line that says so, when a run must wait for another.
using LockWaitNotice = std::function<void(const std::string& line)>;

class OutputFolderLock {
 public:
  // Locks the folder that holds `layer_path`, a file the run writes. When
  // another run holds it: without `on_wait`, raises Failure ("出力先のフォルダ
  // X は別の変換が使用中です"); with it, tells it and waits.
  // Locks through `env`, which must outlive the lock.
  OutputFolderLock(Env& env, const std::string& layer_path, const LockWaitNotice& on_wait);

  // False when the folder's file system has no locks: the run goes
  // unlocked.
  bool Held() const { return held_; }

  // The line that tells that runs into `folder` go unlocked.
  static std::string UnlockedNotice(const std::string& folder);

  // The moment the lock was taken, by the Env's file clock: temporaries
  // older than it belong to no live run.
  int64_t TakenAt() const { return taken_at_; }

 private:
  std::unique_ptr<FolderLock> lock_;
  bool held_ = true;
  int64_t taken_at_ = 0;
};

}  // namespace vastrel
