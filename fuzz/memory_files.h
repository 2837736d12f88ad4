// An Env whose files are in memory, so that a whole conversion runs without
// touching the disk: the same reader, block files and replacement of the
// outputs, a thousand times faster than on a disk. The date, the clock and
// the temporary folder are the system's; there is no standard input.
//
// Paths are plain keys: every path may hold a file, and a folder is only
// implied by the files under it, which Status reports as a folder and
// ListFolder lists; creating a folder changes nothing. No file is a link. A
// file keeps its identity (its inode) across renames and lives on while a
// File holds it, as on a disk. Every sync succeeds, and every lock is
// granted at once. MemoryFiles must outlive the files and locks it hands
// out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/files/env.h"

namespace vastrel::fuzz {

class MemoryFiles final : public EnvWrapper {
 public:
  MemoryFiles() : EnvWrapper(Env::Default()) {}

  // Every file by path, with its bytes.
  std::map<std::string, std::string> Content() const;
  // Makes the files exactly `content`; closes nothing.
  void Reset(const std::map<std::string, std::string>& content);

  // Makes the `n`th change from now on (a create, an emptying, a write, a
  // rename or an exchange) fail with `error`; 0 makes none fail. A removal
  // always succeeds.
  void FailChange(int n, int error);

  // The files and folder locks handed out and not yet closed or released.
  size_t OpenFiles() const { return open_files_; }

 private:
  std::unique_ptr<File> OpenToRead(const std::string& path, bool follow_links) override;
  std::unique_ptr<File> StandardInput() override;
  std::unique_ptr<File> CreateNew(const std::string& path) override;
  std::unique_ptr<File> CreateOrEmpty(const std::string& path) override;
  std::unique_ptr<File> CreateUnnamed(const std::string& folder) override;
  int Status(const std::string& path, FileStatus* status, bool follow_links) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Exchange(const std::string& from, const std::string& to) override;
  int RenameNoReplace(const std::string& from, const std::string& to) override;
  int Remove(const std::string& path) override;
  int CreateFolder(const std::string& path) override;
  int ListFolder(const std::string& folder, std::vector<std::string>* names) override;
  int SyncFolder(const std::string& folder) override;
  std::unique_ptr<FolderLock> LockFolder(const std::string& folder, bool wait) override;

  // A file's bytes and identity, which its names and open files share.
  struct Inode;
  class MemoryFile;
  class MemoryLock;

  std::shared_ptr<Inode> NewInode(std::string bytes = {});
  std::unique_ptr<File> OpenOn(std::shared_ptr<Inode> inode);
  // True, with errno set, when this change is the one that fails.
  bool ChangeFails();
  // Stamps `inode` as changed now.
  void Touch(Inode& inode);
  // Renames `from` to `to`, replacing `to` unless `replace` is false.
  int Move(const std::string& from, const std::string& to, bool replace);

  std::map<std::string, std::shared_ptr<Inode>> names_;
  // Changed only on the run's own thread, which alone opens and closes.
  size_t open_files_ = 0;
  uint64_t next_inode_ = 1;
  int changes_until_failure_ = 0;
  int failure_errno_ = 0;
};

}  // namespace vastrel::fuzz
