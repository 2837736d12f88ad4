#include "engine/files/replacement_set.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "engine/failures.h"
#include "engine/files/commit_record.h"
#include "engine/files/env.h"
#include "engine/files/interrupt_cleanup.h"
#include "engine/files/unique_fd.h"

namespace vastrel {
namespace {

constexpr std::string_view kTemporaryMark = ".vastrel-";
constexpr size_t kRandomLength = 6;
// Enough of the final file name to recognise it; the mark and the random
// letters still fit in a file name of the longest length.
constexpr size_t kKeptNameLength = NAME_MAX - kTemporaryMark.size() - kRandomLength;
constexpr int kNameAttempts = 100;

constexpr char kCannotCreate[] = " を作成できません";
constexpr char kCannotReplace[] = " を置き換えられません";
constexpr char kCannotRemove[] = " を削除できません";
constexpr char kCannotWrite[] = " に書き込めません";
constexpr char kCannotSyncFolder[] = " の変更をディスクに書き込めません";
constexpr char kTemporaryReplaced[] =
    " を置き換えられません: 一時ファイルが別のファイルに置き換えられています";

// What a temporary's name starts with: the folder, enough of the final file
// name and the mark.
std::string TemporaryPrefix(const std::string& final_path) {
  const size_t file_start = final_path.rfind('/') + 1;  // 0 when there is no '/'
  std::string prefix = final_path.substr(0, file_start);
  prefix += std::string_view(final_path).substr(file_start, kKeptNameLength);
  prefix += kTemporaryMark;
  return prefix;
}

constexpr char kLetters[] = "0123456789abcdefghijklmnopqrstuvwxyz";

// A free name beside `final_path` for its temporary or its old contents.
std::string TemporaryName(const std::string& final_path) {
  std::string name = TemporaryPrefix(final_path);
  // One draw gives all the letters: 36^6 is below 2^32.
  uint32_t draw = arc4random();
  for (size_t i = 0; i < kRandomLength; ++i, draw /= 36) name += kLetters[draw % 36];
  return name;
}

bool SameFile(const struct stat& a, dev_t device, ino_t inode) {
  return a.st_dev == device && a.st_ino == inode;
}

}  // namespace

// One final name and what the commit does with it.
struct ReplacementSet::Entry {
  enum class Wish { kReplace, kRemove };
  // How far the commit got with the entry; what Undo() reverses.
  enum class Step {
    kNone,
    kExchanged,   // the temporary holds the old file
    kCreated,     // there was no old file
    kMovedAside,  // the old file is at `aside` (no exchange on this file system)
    kNewInPlace,  // the same, and the temporary is at the final name
    kRemoved,     // the old file is at `aside`
  };

  explicit Entry(std::string path) : final_path(std::move(path)) {}

  const std::string final_path;
  std::unique_ptr<CleanupEntry> temporary;  // none for a removal, until Add()
  Wish wish = Wish::kReplace;
  Step step = Step::kNone;
  // Where the old file steps aside to, chosen before the commit (on a file
  // system without exchange, and for a removal).
  std::string aside;
  bool temporary_holds_old = false;  // an undo failed: it must stay
  // The temporary's file, which a roll-back takes back only from a name
  // that still holds it.
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;  // once written
  // The file the final name held before the commit put the temporary
  // there; a roll-back takes back only that file. Nothing holds it open:
  // its type and size tell it from a file that took its inode after it.
  struct stat old_file = {};
  // The temporary, open from its creation until it is in place: while it
  // is open, no other file can take its inode.
  UniqueFd file;
  // A temporary synced ahead of the commit, and the sync's errno (0 when it
  // succeeded), valid once the sync has ended.
  bool synced_ahead = false;
  int sync_ahead_error = 0;
};

ReplacementSet::ReplacementSet(Env& env) : env_(env) {}

ReplacementSet::~ReplacementSet() {
  JoinSyncAhead();
  for (const std::unique_ptr<Entry>& entry : entries_) {
    if (entry->temporary != nullptr && !entry->temporary_holds_old) {
      env_.Unlink(entry->temporary->Path().c_str());
    }
  }
}

ReplacementSet::Entry* ReplacementSet::Find(std::string_view final_path) const {
  for (const std::unique_ptr<Entry>& entry : entries_) {
    if (entry->final_path == final_path) return entry.get();
  }
  return nullptr;
}

int ReplacementSet::Add(const std::string& final_path) {
  Entry* entry = Find(final_path);
  if (entry != nullptr && entry->temporary != nullptr) {
    entry->wish = Entry::Wish::kReplace;
    return entry->file.Get();
  }
  struct stat status;
  if (env_.Stat(final_path.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) throw FileError(final_path, kCannotCreate, EISDIR);
  } else if (errno != ENOENT) {
    throw FileError(final_path, kCannotCreate, errno);
  }
  // Listed before it exists, so that an interruption cannot leave it behind.
  std::unique_ptr<CleanupEntry> temporary;
  UniqueFd file;
  for (int attempt = 0;; ++attempt) {
    temporary = std::make_unique<CleanupEntry>(TemporaryName(final_path));
    file = UniqueFd(env_, env_.Open(temporary->Path().c_str(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (file.IsOpen()) break;
    if (errno != EEXIST || attempt == kNameAttempts) {
      throw FileError(final_path, kCannotCreate, errno);
    }
  }
  if (env_.Fstat(file.Get(), &status) != 0) {
    const int error = errno;
    file.Close();
    env_.Unlink(temporary->Path().c_str());
    throw FileError(final_path, kCannotCreate, error);
  }
  if (entry == nullptr) {
    entries_.push_back(std::make_unique<Entry>(final_path));
    entry = entries_.back().get();
  }
  entry->temporary = std::move(temporary);
  entry->file = std::move(file);
  entry->wish = Entry::Wish::kReplace;
  entry->device = status.st_dev;
  entry->inode = status.st_ino;
  return entry->file.Get();
}

void ReplacementSet::RemoveOnCommit(const std::string& final_path) {
  struct stat status;
  if (env_.Stat(final_path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
    throw FileError(final_path, kCannotRemove, EISDIR);
  }
  Entry* entry = Find(final_path);
  if (entry == nullptr) {
    entries_.push_back(std::make_unique<Entry>(final_path));
    entry = entries_.back().get();
  }
  entry->wish = Entry::Wish::kRemove;
}

void ReplacementSet::SyncAhead(const std::vector<std::string>& final_paths) {
  std::vector<Entry*> ahead;
  for (const std::string& final_path : final_paths) {
    Entry* entry = Find(final_path);
    if (entry != nullptr && entry->file.IsOpen()) ahead.push_back(entry);
  }
  try {
    // The thread starts with the interrupting signals held back, for its
    // lifetime: they go to the caller's thread.
    const InterruptHold hold;
    sync_ahead_ = std::thread([this, ahead] {
      for (Entry* entry : ahead) {
        if (env_.Fdatasync(entry->file.Get()) != 0) entry->sync_ahead_error = errno;
      }
    });
  } catch (const std::system_error&) {
    // No thread to spare: the commit syncs them itself.
    return;
  }
  for (Entry* entry : ahead) entry->synced_ahead = true;
}

void ReplacementSet::JoinSyncAhead() {
  if (sync_ahead_.joinable()) sync_ahead_.join();
}

void ReplacementSet::Commit() {
  if (entries_.empty()) return;
  // Until the commit record is written, an interrupting signal ends the run
  // as it would at any moment before: no name has changed.
  JoinSyncAhead();
  // The new contents reach the disk before any name points at them.
  for (const std::unique_ptr<Entry>& entry : entries_) {
    entry->aside = TemporaryName(entry->final_path);
    if (entry->wish == Entry::Wish::kReplace) Prepare(*entry);
  }
  // From the record on, the commit goes to its end: a signal that arrives
  // now is told once the set is in place, or, if the commit fails and is
  // undone, delivered then. One file needs no record: its one rename is
  // all or nothing.
  InterruptHold hold;
  const std::string folder = FolderOf(entries_.front()->final_path);
  const bool recorded = entries_.size() > 1;
  if (recorded) WriteCommitRecord(env_, folder, Steps());
  size_t failed = 0;
  try {
    for (; failed < entries_.size(); ++failed) {
      Entry& entry = *entries_[failed];
      Apply(entry);
      // The name may have been swapped between the check and the rename.
      if (entry.step != Entry::Step::kNone && entry.step != Entry::Step::kRemoved &&
          !HoldsTemporary(entry)) {
        throw EInOutError(IoErrorKind::kAccessDenied, entry.final_path + kTemporaryReplaced);
      }
    }
    // Open until here, the temporaries' files kept their inodes: no other
    // file could have taken one since.
    --failed;  // a failure from here on undoes every entry
    for (const std::unique_ptr<Entry>& entry : entries_) {
      if (entry->file.Close() != 0) throw FileError(entry->final_path, kCannotWrite, errno);
    }
    // The new names reach the disk before the old contents go.
    SyncFolders();
  } catch (const EInOutError& failure) {
    // The failed entry may have made a first step of two.
    std::string stranded;
    for (size_t i = failed + 1; i-- > 0;) Undo(*entries_[i], stranded);
    if (recorded) env_.Unlink(CommitRecordPath(folder).c_str());
    if (stranded.empty()) throw;
    throw failure.Extended(stranded);
  }
  // Everything is in place, also after a power cut: the old contents go. A
  // power cut before their removal reaches the disk leaves them as stale
  // temporaries, which the next run removes.
  for (const std::unique_ptr<Entry>& entry : entries_) {
    if (entry->step == Entry::Step::kMovedAside || entry->step == Entry::Step::kNewInPlace ||
        entry->step == Entry::Step::kRemoved) {
      env_.Unlink(entry->aside.c_str());
    }
    const bool temporary_left = entry->step == Entry::Step::kExchanged ||
                                (entry->wish == Entry::Wish::kRemove && entry->temporary);
    if (temporary_left) env_.Unlink(entry->temporary->Path().c_str());
  }
  if (recorded) env_.Unlink(CommitRecordPath(folder).c_str());
  // So that a power cut does not bring the old contents back as debris; the
  // set is in place whether or not this reaches the disk.
  try {
    SyncFolders();
  } catch (const EInOutError&) {
  }
  entries_.clear();
  hold.Defer();
}

std::vector<CommitStep> ReplacementSet::Steps() const {
  std::vector<CommitStep> steps;
  const auto file_name = [](const std::string& path) { return path.substr(path.rfind('/') + 1); };
  for (const std::unique_ptr<Entry>& entry : entries_) {
    CommitStep step{.kind = CommitStep::Kind::kRemove,
                    .final_name = file_name(entry->final_path),
                    .aside_name = file_name(entry->aside)};
    if (entry->wish == Entry::Wish::kReplace) {
      step.kind = CommitStep::Kind::kReplace;
      step.temporary_name = file_name(entry->temporary->Path());
      step.device = entry->device;
      step.inode = entry->inode;
      step.size = entry->size;
    }
    steps.push_back(std::move(step));
  }
  return steps;
}

void ReplacementSet::Prepare(Entry& entry) {
  if (entry.synced_ahead && entry.sync_ahead_error != 0) {
    throw FileError(entry.final_path, kCannotWrite, entry.sync_ahead_error);
  }
  const int file = entry.file.Get();
  // A replaced file keeps its owner, group and mode: private data stays
  // private. Only a privileged run may give a file away; a mode of our own
  // file always takes. The owner goes first, since a change of owner clears
  // the set-user-ID bit.
  struct stat old_file;
  if (env_.Stat(entry.final_path.c_str(), &old_file) == 0 && S_ISREG(old_file.st_mode)) {
    env_.Fchown(file, old_file.st_uid, old_file.st_gid);
    if (env_.Fchmod(file, old_file.st_mode & 07777) != 0) {
      throw FileError(entry.final_path, kCannotReplace, errno);
    }
  }
  if (!entry.synced_ahead && env_.Fdatasync(file) != 0) {
    throw FileError(entry.final_path, kCannotWrite, errno);
  }
  struct stat status;
  if (env_.Fstat(file, &status) != 0) throw FileError(entry.final_path, kCannotWrite, errno);
  entry.size = status.st_size;
}

void ReplacementSet::SyncFolders() const {
  std::vector<std::string> synced;
  for (const std::unique_ptr<Entry>& entry : entries_) {
    std::string folder = FolderOf(entry->final_path);
    if (std::find(synced.begin(), synced.end(), folder) != synced.end()) continue;
    UniqueFd handle(env_, env_.Open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    if (!handle.IsOpen() || env_.Fsync(handle.Get()) != 0 || handle.Close() != 0) {
      throw FileError(folder, kCannotSyncFolder, errno);
    }
    synced.push_back(std::move(folder));
  }
}

void ReplacementSet::Apply(Entry& entry) {
  const char* final_path = entry.final_path.c_str();
  if (entry.wish == Entry::Wish::kRemove) {
    if (env_.Rename(final_path, entry.aside.c_str(), 0) == 0) {
      entry.step = Entry::Step::kRemoved;
      return;
    }
    const int error = errno;
    if (error == ENOENT) return;  // nothing to remove
    throw FileError(entry.final_path, kCannotRemove, error);
  }
  const char* temporary = entry.temporary->Path().c_str();
  // Whoever may write to the folder may have put something else under the
  // temporary's name: only the file this set created goes in place.
  struct stat status;
  if (env_.Lstat(temporary, &status) != 0 || !SameFile(status, entry.device, entry.inode)) {
    throw EInOutError(IoErrorKind::kAccessDenied, entry.final_path + kTemporaryReplaced);
  }
  env_.Lstat(final_path, &entry.old_file);
  if (env_.Rename(temporary, final_path, RENAME_EXCHANGE) == 0) {
    entry.step = Entry::Step::kExchanged;
    return;
  }
  int error = errno;
  if (error == EINVAL) {
    // This file system cannot exchange two names: the old file, if there is
    // one, steps aside first.
    if (env_.Rename(final_path, entry.aside.c_str(), 0) == 0) {
      entry.step = Entry::Step::kMovedAside;
    } else if (errno != ENOENT) {
      throw FileError(entry.final_path, kCannotReplace, errno);
    }
    const bool moved_aside = entry.step == Entry::Step::kMovedAside;
    if (env_.Rename(temporary, final_path, 0) == 0) {
      entry.step = moved_aside ? Entry::Step::kNewInPlace : Entry::Step::kCreated;
      return;
    }
    error = errno;
  } else if (error == ENOENT) {
    // No file of that name yet.
    if (env_.Rename(temporary, final_path, RENAME_NOREPLACE) == 0 ||
        (errno == EINVAL && env_.Rename(temporary, final_path, 0) == 0)) {
      entry.step = Entry::Step::kCreated;
      return;
    }
    error = errno;
  }
  throw FileError(entry.final_path, kCannotReplace, error);
}

void ReplacementSet::Undo(Entry& entry, std::string& stranded) {
  const char* final_path = entry.final_path.c_str();
  const auto strand = [&](const std::string& where) {
    stranded += "; 元の " + entry.final_path + " は " + where + " に残っています";
  };
  switch (entry.step) {
    case Entry::Step::kNone:
      return;
    case Entry::Step::kExchanged:
      if (!OldIsAt(entry, entry.temporary->Path())) {
        // Someone took the old file away from under the temporary's name.
        stranded += "; 元の " + entry.final_path + " は別のファイルに置き換えられました";
        break;
      }
      if (env_.Rename(entry.temporary->Path().c_str(), final_path, RENAME_EXCHANGE) != 0) {
        entry.temporary_holds_old = true;
        strand(entry.temporary->Path());
      }
      break;
    case Entry::Step::kCreated:
      if (HoldsTemporary(entry) || IsLink(final_path)) env_.Unlink(final_path);
      break;
    case Entry::Step::kNewInPlace:
      if (!HoldsTemporary(entry)) {
        strand(entry.aside);
        break;
      }
      [[fallthrough]];
    case Entry::Step::kMovedAside:
    case Entry::Step::kRemoved:
      if (env_.Rename(entry.aside.c_str(), final_path, 0) != 0) strand(entry.aside);
      break;
  }
  entry.step = Entry::Step::kNone;
}

bool ReplacementSet::IsLink(const char* path) const {
  struct stat status;
  return env_.Lstat(path, &status) == 0 && S_ISLNK(status.st_mode);
}

bool ReplacementSet::OldIsAt(const Entry& entry, const std::string& path) const {
  struct stat status;
  const struct stat& old = entry.old_file;
  return env_.Lstat(path.c_str(), &status) == 0 && SameFile(status, old.st_dev, old.st_ino) &&
         (status.st_mode & S_IFMT) == (old.st_mode & S_IFMT) && status.st_size == old.st_size;
}

bool ReplacementSet::HoldsTemporary(const Entry& entry) const {
  struct stat status;
  return env_.Lstat(entry.final_path.c_str(), &status) == 0 &&
         SameFile(status, entry.device, entry.inode);
}

void RemoveStaleTemporaries(Env& env, const std::string& folder, const struct timespec& before) {
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(folder.c_str()), closedir);
  if (listing == nullptr) return;
  const std::string_view letters = kLetters;
  const std::string in_folder = folder == "." ? std::string() : folder;
  while (const dirent* item = readdir(listing.get())) {
    const std::string_view name = item->d_name;
    // "<a file name>.vastrel-" and the random letters.
    const size_t mark = name.size() - std::min(name.size(), kRandomLength + kTemporaryMark.size());
    if (mark == 0 || name.substr(mark, kTemporaryMark.size()) != kTemporaryMark ||
        name.find_first_not_of(letters, mark + kTemporaryMark.size()) != std::string_view::npos) {
      continue;
    }
    const std::string path = in_folder + std::string(name);
    struct stat status;
    if (env.Lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        (status.st_mtim.tv_sec < before.tv_sec ||
         (status.st_mtim.tv_sec == before.tv_sec && status.st_mtim.tv_nsec < before.tv_nsec))) {
      env.Unlink(path.c_str());
    }
  }
}

}  // namespace vastrel
