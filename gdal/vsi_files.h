// The engine's world for the driver: GDAL's virtual file system (plain
// paths, /vsimem/, /vsizip/, ...) as an Env that only reads. Files open
// over a VSILFILE, folders list through VSIReadDir, and a status comes from
// VSIStatL (the kind, size and modification time, and the device and inode
// where GDAL gives them).
// Every verb that would write, sync or lock fails with EROFS, and there is
// no standard input (EBADF). The temporary folder and the clocks are the
// system's. A VsiEnv serves one file at a time and must outlive the files
// it hands out.
//
// The file must stay as it was at the first open: every later open and
// every read first compares its size and modification time with what they
// were then, and fails with ESTALE, and Changed() true, when either
// differs.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/files/env.h"

namespace vastrel::ogr_sima {

class VsiEnv final : public Env {
 public:
  // True when `path` still has the size and modification time that the
  // first open found; sets Changed() otherwise.
  bool Unchanged(const std::string& path) {
    FileStatus status;
    return Check(path, &status);
  }
  // True once an open, a read or Unchanged has found the file changed.
  bool Changed() const { return changed_; }

  std::unique_ptr<File> OpenToRead(const std::string& path, bool follow_links) override;
  std::unique_ptr<File> StandardInput() override;
  std::unique_ptr<File> CreateNew(const std::string&) override { return ReadOnlyFile(); }
  std::unique_ptr<File> CreateOrEmpty(const std::string&) override { return ReadOnlyFile(); }
  std::unique_ptr<File> CreateUnnamed(const std::string&) override { return ReadOnlyFile(); }
  int Status(const std::string& path, FileStatus* status, bool follow_links) override;
  int Rename(const std::string&, const std::string&) override { return ReadOnly(); }
  int Exchange(const std::string&, const std::string&) override { return ReadOnly(); }
  int RenameNoReplace(const std::string&, const std::string&) override { return ReadOnly(); }
  int Remove(const std::string&) override { return ReadOnly(); }
  int CreateFolder(const std::string&) override { return ReadOnly(); }
  int ListFolder(const std::string& folder, std::vector<std::string>* names) override;
  int SyncFolder(const std::string&) override { return ReadOnly(); }
  std::unique_ptr<FolderLock> LockFolder(const std::string&, bool) override;
  std::string TemporaryFolder() override { return Env::Default().TemporaryFolder(); }
  CalendarDate Today() override { return Env::Default().Today(); }
  int64_t FileClock() override { return Env::Default().FileClock(); }

 private:
  class VsiFile;

  // -1 with errno EROFS.
  static int ReadOnly();

  static std::unique_ptr<File> ReadOnlyFile() {
    ReadOnly();
    return nullptr;
  }
  // Stats `path` into `status`; the first call keeps its size and
  // modification time as the stamp. False, with errno set, when the file
  // cannot be found or differs from the stamp (ESTALE).
  [[nodiscard]] bool Check(const std::string& path, FileStatus* status);

  struct Stamp {
    uint64_t size;
    int64_t modified;
  };
  std::optional<Stamp> stamp_;
  bool changed_ = false;
};

}  // namespace vastrel::ogr_sima
