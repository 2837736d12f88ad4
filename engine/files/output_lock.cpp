#include "engine/files/output_lock.h"

#include <cerrno>

#include "engine/failures.h"
#include "engine/files/path_names.h"
#include "engine/text/readable_name.h"

namespace vastrel {

OutputFolderLock::OutputFolderLock(Env& env, const std::string& layer_path,
                                   const LockWaitNotice& on_wait) {
  const std::string folder = FolderOf(layer_path);
  lock_ = env.LockFolder(folder, false);
  if (lock_ == nullptr && errno == EWOULDBLOCK) {
    const std::string busy = "出力先のフォルダ " + ReadableName(folder) + " は別の変換が使用中です";
    if (!on_wait) throw Failure(busy);
    on_wait(busy + ": 終わるのを待ちます");
    lock_ = env.LockFolder(folder, true);
  }
  // A folder that cannot be opened fails the run later, when its files are
  // created.
  held_ = lock_ != nullptr || errno != ENOLCK;
  taken_at_ = env.FileClock();
}

std::string OutputFolderLock::UnlockedNotice(const std::string& folder) {
  return "出力先のフォルダ " + folder +
         " はロックできません: 同じフォルダへの変換を同時に行わないでください";
}

}  // namespace vastrel
