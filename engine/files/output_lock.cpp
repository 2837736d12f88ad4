/*
 * Opens the folder part of a path and takes an exclusive flock through that descriptor, which
 * `folder_` keeps open. A first try that cannot block tells whether another run has it, so the
 * caller is told or refused before any wait. The clock is read last, once waiting is over.
 */
#include "engine/files/output_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "engine/failures.h"
#include "engine/files/env.h"
#include "engine/text/readable_name.h"

namespace vastrel {

OutputFolderLock::OutputFolderLock(Env& env, const std::string& layer_path,
                                   const LockWaitNotice& on_wait) {
  const size_t slash = layer_path.rfind('/');
  // "out/a" gives "out/", a bare "a" gives ".".
  const std::string folder = slash == std::string::npos ? "." : layer_path.substr(0, slash + 1);
  folder_ = UniqueFd(env, env.Open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  folder_opened_ = folder_.IsOpen();
  if (folder_.IsOpen()) {
    int result;
    do {
      result = env.Flock(folder_.Get(), LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0 && errno == EWOULDBLOCK) {
      const std::string busy =
          "出力先のフォルダ " + ReadableName(folder) + " は別の変換が使用中です";
      if (!on_wait) throw Failure(busy);
      on_wait(busy + ": 終わるのを待ちます");
      do {
        result = env.Flock(folder_.Get(), LOCK_EX);
      } while (result != 0 && errno == EINTR);
    }
    // Closing makes Held() false, since `folder_opened_` stays true.
    if (result != 0) folder_.Close();  // no flock here: unlocked
  }
  // The coarse clock is the one that stamps files.
  clock_gettime(CLOCK_REALTIME_COARSE, &taken_at_);
}

std::string OutputFolderLock::UnlockedNotice(const std::string& folder) {
  return "出力先のフォルダ " + folder +
         " はロックできません: 同じフォルダへの変換を同時に行わないでください";
}

}  // namespace vastrel
