/*
 * Tries the folder's lock without blocking first, and only when another run holds it either throws
 * or announces the wait and blocks.
 */
#include "engine/files/output_lock.h"

#include <cerrno>

#include "engine/failures.h"
#include "engine/files/path_names.h"
#include "engine/messages.h"
#include "engine/text/readable_name.h"

namespace vastrel {

OutputFolderLock::OutputFolderLock(Env& env, const std::string& layer_path,
                                   const LockWaitNotice& on_wait) {
  const std::string folder = FolderOf(layer_path);
  lock_ = env.LockFolder(folder, false);
  if (lock_ == nullptr && errno == EWOULDBLOCK) {
    if (!on_wait) throw Failure(MessageText(Message::kFolderBusy, {ReadableName(folder)}));
    on_wait(MessageText(Message::kFolderBusyWaiting, {ReadableName(folder)}));
    // The errno of this second attempt is the one the ENOLCK test below then sees.
    lock_ = env.LockFolder(folder, true);
  }
  // A folder that cannot be opened fails the run later, when its files are
  // created.
  held_ = lock_ != nullptr || errno != ENOLCK;
  // Read after any wait, so temporaries the other run wrote meanwhile count as older.
  taken_at_ = env.FileClock();
}

std::string OutputFolderLock::UnlockedNotice(const std::string& folder) {
  return MessageText(Message::kFolderUnlocked, {folder});
}

}  // namespace vastrel
