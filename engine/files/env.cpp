/*
 * Holds the read and write loops that work over any Env, retrying interrupted calls, and the
 * default answer of an Env that cannot sync a whole file system.
 */
#include "engine/files/env.h"

#include <cerrno>

namespace vastrel {

std::unique_ptr<FileSystemSync> Env::OpenFileSystemSync(const std::string&) {
  errno = ENOTSUP;
  return nullptr;
}

std::optional<std::string> ReadWholeFile(Env& env, const std::string& path, bool follow_links) {
  const std::unique_ptr<File> file = env.OpenToRead(path, follow_links);
  if (file == nullptr) return std::nullopt;
  std::string content;
  char buffer[8192];
  for (;;) {
    const int64_t count = file->Read(buffer, sizeof buffer);
    if (count == 0) return content;
    if (count < 0) {
      if (errno == EINTR) continue;
      // Close may set errno itself, so the read's value is kept across it.
      const int error = errno;
      (void)file->Close();  // the failure told is the read's
      errno = error;
      return std::nullopt;
    }
    content.append(buffer, static_cast<size_t>(count));
  }
}

int WriteAllAt(File& file, const char* data, size_t size, uint64_t offset) {
  while (size > 0) {
    const int64_t written = file.WriteAt(data, size, offset);
    if (written < 0 && errno == EINTR) continue;
    // A write of zero bytes sets no errno, and trying again could loop forever, so it ends here as
    // ENOSPC.
    if (written <= 0) return written < 0 ? errno : ENOSPC;
    data += written;
    offset += static_cast<uint64_t>(written);
    size -= static_cast<size_t>(written);
  }
  return 0;
}

}  // namespace vastrel
