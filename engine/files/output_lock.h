// One run at a time on the output files of a folder.
//
// An OutputFolderLock holds an exclusive flock on the folder that a run's
// layers go to, for its lifetime: a run takes it before it makes its first
// temporary and gives it back after its commit or roll-back. The lock lives
// on the folder itself, so it leaves no file behind; runs into one folder
// wait for each other even when their output names differ. Where the folder
// cannot be opened (the run then fails when it creates its files) or its
// file system has no flock (NFS gives none for a folder), the run goes on
// unlocked.
#pragma once

#include <time.h>

#include <functional>
#include <string>

#include "engine/files/unique_fd.h"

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

  // False when the folder's file system has no flock: the run goes
  // unlocked.
  bool Held() const { return folder_.IsOpen() || !folder_opened_; }

  // The line that tells that runs into `folder` go unlocked.
  static std::string UnlockedNotice(const std::string& folder);

  // The moment the lock was taken: temporaries older than it belong to no
  // live run.
  const struct timespec& TakenAt() const { return taken_at_; }

 private:
  UniqueFd folder_;
  bool folder_opened_ = false;  // a folder that cannot be opened fails the run
  struct timespec taken_at_ = {};
};

}  // namespace vastrel
