#include "engine/files/replacement_set.h"

#include <algorithm>
#include <cerrno>
#include <random>
#include <system_error>

#include "engine/failures.h"
#include "engine/files/commit_record.h"
#include "engine/files/env.h"
#include "engine/files/interrupt_cleanup.h"
#include "engine/files/path_names.h"
#include "engine/messages.h"

namespace vastrel {
namespace {

constexpr std::string_view kTemporaryMark = ".vastrel-";
constexpr size_t kRandomLength = 6;
// The longest file name of the file systems written to: 255 bytes on ext4
// and XFS, 255 UTF-16 units on NTFS.
constexpr size_t kLongestFileName = 255;
// Enough of the final file name to recognise it; the mark and the random
// letters still fit in a file name of the longest length.
constexpr size_t kKeptNameLength = kLongestFileName - kTemporaryMark.size() - kRandomLength;
constexpr int kNameAttempts = 100;

// What a temporary's name starts with: the folder, enough of the final file
// name and the mark.
std::string TemporaryPrefix(const std::string& final_path) {
  const size_t file_start = FileNameStart(final_path);
  std::string prefix = final_path.substr(0, file_start);
  prefix += std::string_view(final_path).substr(file_start, kKeptNameLength);
  prefix += kTemporaryMark;
  return prefix;
}

constexpr char kLetters[] = "0123456789abcdefghijklmnopqrstuvwxyz";

// A free name beside `final_path` for its temporary or its old contents.
std::string TemporaryName(const std::string& final_path) {
  std::string name = TemporaryPrefix(final_path);
  // One draw gives all the letters: 36^6 is below 2^32. Names are drawn on
  // the run's thread alone.
  static std::random_device random;
  uint32_t draw = random();
  for (size_t i = 0; i < kRandomLength; ++i, draw /= 36) name += kLetters[draw % 36];
  return name;
}

bool SameFile(const FileStatus& a, uint64_t device, uint64_t inode) {
  return a.device == device && a.inode == inode;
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
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;  // once written
  // The file the final name held before the commit put the temporary
  // there; a roll-back takes back only that file. Nothing holds it open:
  // its type and size tell it from a file that took its inode after it.
  FileStatus old_file;
  // The temporary, open from its creation until it is in place: while it
  // is open, no other file can take its inode.
  std::unique_ptr<File> file;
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
      (void)env_.Remove(entry->temporary->Path());  // else stale, for a later run
    }
  }
}

ReplacementSet::Entry* ReplacementSet::Find(std::string_view final_path) const {
  for (const std::unique_ptr<Entry>& entry : entries_) {
    if (entry->final_path == final_path) return entry.get();
  }
  return nullptr;
}

File& ReplacementSet::Add(const std::string& final_path) {
  Entry* entry = Find(final_path);
  if (entry != nullptr && entry->temporary != nullptr) {
    entry->wish = Entry::Wish::kReplace;
    return *entry->file;
  }
  FileStatus status;
  if (env_.Status(final_path, &status) == 0) {
    if (status.IsFolder()) throw FileError(final_path, Message::kCannotCreate, EISDIR);
  } else if (errno != ENOENT) {
    throw FileError(final_path, Message::kCannotCreate, errno);
  }
  // Listed before it exists, so that an interruption cannot leave it behind.
  std::unique_ptr<CleanupEntry> temporary;
  std::unique_ptr<File> file;
  for (int attempt = 0;; ++attempt) {
    temporary = std::make_unique<CleanupEntry>(TemporaryName(final_path));
    file = env_.CreateNew(temporary->Path());
    if (file != nullptr) break;
    if (errno != EEXIST || attempt == kNameAttempts) {
      throw FileError(final_path, Message::kCannotCreate, errno);
    }
  }
  if (file->Status(&status) != 0) {
    const int error = errno;
    // The failure told is the write's.
    (void)file->Close();
    (void)env_.Remove(temporary->Path());
    throw FileError(final_path, Message::kCannotCreate, error);
  }
  if (entry == nullptr) {
    entries_.push_back(std::make_unique<Entry>(final_path));
    entry = entries_.back().get();
  }
  entry->temporary = std::move(temporary);
  entry->file = std::move(file);
  entry->wish = Entry::Wish::kReplace;
  entry->device = status.device;
  entry->inode = status.inode;
  return *entry->file;
}

void ReplacementSet::RemoveOnCommit(const std::string& final_path) {
  FileStatus status;
  if (env_.Status(final_path, &status) == 0 && status.IsFolder()) {
    throw FileError(final_path, Message::kCannotRemove, EISDIR);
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
    if (entry != nullptr && entry->file != nullptr) ahead.push_back(entry);
  }
  try {
    // The thread starts with the interrupting signals held back, for its
    // lifetime: they go to the caller's thread.
    const InterruptHold hold;
    sync_ahead_ = std::thread([ahead] {
      for (Entry* entry : ahead) {
        if (entry->file->Sync() != 0) entry->sync_ahead_error = errno;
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

uint64_t ReplacementSet::Absorb(ReplacementSet&& other) {
  // The entries keep their places in memory, which the other set's sync
  // thread uses: it ends first.
  other.JoinSyncAhead();
  // A set of one file's sets syncs as that file's would.
  if (!entries_.empty()) absorbed_ = true;
  uint64_t size = 0;
  for (std::unique_ptr<Entry>& entry : other.entries_) {
    FileStatus status;
    const bool sync_failed = entry->synced_ahead && entry->sync_ahead_error != 0;
    if (entry->file != nullptr && !sync_failed && entry->file->Status(&status) == 0) {
      size += status.size;
    }
    entries_.push_back(std::move(entry));
  }
  other.entries_.clear();
  return size;
}

void ReplacementSet::Commit() {
  if (entries_.empty()) return;
  // Until the commit record is written, an interrupting signal ends the run
  // as it would at any moment before: no name has changed.
  JoinSyncAhead();
  // The new contents reach the disk before any name points at them. Their
  // writing starts for every file before the first sync waits, so that the
  // file system puts them on the disk together and the syncs after the
  // first find little left.
  for (const std::unique_ptr<Entry>& entry : entries_) {
    if (entry->wish == Entry::Wish::kReplace) StartWriting(*entry, !absorbed_);
  }
  for (const std::unique_ptr<Entry>& entry : entries_) {
    entry->aside = TemporaryName(entry->final_path);
    if (entry->wish == Entry::Wish::kReplace) Prepare(*entry, !absorbed_);
  }
  if (absorbed_) SyncAtOnce();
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
        throw EInOutError(IoErrorKind::kAccessDenied,
                          MessageText(Message::kTemporaryReplaced, {entry.final_path}));
      }
    }
    // Open until here, the temporaries' files kept their inodes: no other
    // file could have taken one since.
    --failed;  // a failure from here on undoes every entry
    for (const std::unique_ptr<Entry>& entry : entries_) {
      if (entry->file != nullptr && entry->file->Close() != 0) {
        throw FileError(entry->final_path, Message::kCannotWrite, errno);
      }
    }
    // The new names reach the disk before the old contents go.
    SyncFolders();
  } catch (const EInOutError& failure) {
    // The failed entry may have made a first step of two.
    std::string stranded;
    for (size_t i = failed + 1; i-- > 0;) Undo(*entries_[i], stranded);
    if (recorded) (void)env_.Remove(CommitRecordPath(folder));  // else completed by the next run
    if (stranded.empty()) throw;
    throw failure.Extended(stranded);
  }
  // Everything is in place, also after a power cut: the old contents go. A
  // power cut before their removal reaches the disk leaves them as stale
  // temporaries, which the next run removes.
  for (const std::unique_ptr<Entry>& entry : entries_) {
    if (entry->step == Entry::Step::kMovedAside || entry->step == Entry::Step::kNewInPlace ||
        entry->step == Entry::Step::kRemoved) {
      (void)env_.Remove(entry->aside);
    }
    const bool temporary_left = entry->step == Entry::Step::kExchanged ||
                                (entry->wish == Entry::Wish::kRemove && entry->temporary);
    if (temporary_left) (void)env_.Remove(entry->temporary->Path());
  }
  // These removals need no sync of their own: the set is in place whether
  // or not they reach the disk. A power cut that brings the record back
  // finds every new file in place, and the next run into the folder
  // removes what the record names; the old contents that come back are
  // stale temporaries, which it removes too.
  if (recorded) (void)env_.Remove(CommitRecordPath(folder));
  entries_.clear();
  hold.Defer();
}

std::vector<CommitStep> ReplacementSet::Steps() const {
  std::vector<CommitStep> steps;
  for (const std::unique_ptr<Entry>& entry : entries_) {
    CommitStep step{.kind = CommitStep::Kind::kRemove,
                    .final_name = FileNameOf(entry->final_path),
                    .aside_name = FileNameOf(entry->aside)};
    if (entry->wish == Entry::Wish::kReplace) {
      step.kind = CommitStep::Kind::kReplace;
      step.temporary_name = FileNameOf(entry->temporary->Path());
      step.device = entry->device;
      step.inode = entry->inode;
      step.size = entry->size;
    }
    steps.push_back(std::move(step));
  }
  return steps;
}

void ReplacementSet::StartWriting(Entry& entry, bool sync) {
  if (entry.synced_ahead && entry.sync_ahead_error != 0) {
    throw FileError(entry.final_path, Message::kCannotWrite, entry.sync_ahead_error);
  }
  FileStatus status;
  if (entry.file->Status(&status) != 0) {
    throw FileError(entry.final_path, Message::kCannotWrite, errno);
  }
  entry.size = status.size;
  if (sync && !entry.synced_ahead) entry.file->StartSync(0, entry.size);
}

void ReplacementSet::Prepare(Entry& entry, bool sync) {
  File& file = *entry.file;
  // A replaced file keeps its owner, group and mode: private data stays
  // private. Only a privileged run may give a file away; a mode of our own
  // file always takes. An old file that cannot be looked at may be private.
  FileStatus old_file;
  if (env_.Status(entry.final_path, &old_file) != 0) {
    if (errno != ENOENT) throw FileError(entry.final_path, Message::kCannotReplace, errno);
  } else if (old_file.IsRegular() && file.TakePermissionsOf(old_file) != 0) {
    throw FileError(entry.final_path, Message::kCannotReplace, errno);
  }
  if (sync && !entry.synced_ahead && file.Sync() != 0) {
    throw FileError(entry.final_path, Message::kCannotWrite, errno);
  }
}

void ReplacementSet::SyncAtOnce() {
  if (file_system_sync_ != nullptr && file_system_sync_->Sync() == 0) return;
  // Each file then, which names the one that fails.
  for (const std::unique_ptr<Entry>& entry : entries_) {
    if (entry->wish != Entry::Wish::kReplace || entry->synced_ahead) continue;
    if (entry->file->Sync() != 0) throw FileError(entry->final_path, Message::kCannotWrite, errno);
  }
}

void ReplacementSet::SyncFolders() const {
  std::vector<std::string> synced;
  for (const std::unique_ptr<Entry>& entry : entries_) {
    std::string folder = FolderOf(entry->final_path);
    if (std::find(synced.begin(), synced.end(), folder) != synced.end()) continue;
    if (env_.SyncFolder(folder) != 0) throw FileError(folder, Message::kCannotSyncFolder, errno);
    synced.push_back(std::move(folder));
  }
}

void ReplacementSet::Apply(Entry& entry) {
  const std::string& final_path = entry.final_path;
  if (entry.wish == Entry::Wish::kRemove) {
    if (env_.Rename(final_path, entry.aside) == 0) {
      entry.step = Entry::Step::kRemoved;
      return;
    }
    const int error = errno;
    if (error == ENOENT) return;  // nothing to remove
    throw FileError(final_path, Message::kCannotRemove, error);
  }
  const std::string& temporary = entry.temporary->Path();
  // Whoever may write to the folder may have put something else under the
  // temporary's name: only the file this set created goes in place.
  FileStatus status;
  if (env_.Status(temporary, &status, false) != 0 && errno != ENOENT) {
    throw FileError(final_path, Message::kCannotReplace, errno);
  }
  if (!SameFile(status, entry.device, entry.inode)) {
    throw EInOutError(IoErrorKind::kAccessDenied,
                      MessageText(Message::kTemporaryReplaced, {final_path}));
  }
  // The undo knows the old file by this status: one that cannot be looked
  // at stops the commit here, before its name changes.
  const auto name_is_free = [&] {
    if (env_.Status(final_path, &entry.old_file, false) == 0) return false;
    if (errno != ENOENT) throw FileError(final_path, Message::kCannotReplace, errno);
    entry.old_file = {};  // no old file
    return true;
  };
  if (name_is_free()) {
    // A rename that does not replace puts the temporary there. A name taken
    // since, or a file system without such a rename, takes the way of a
    // name that holds a file.
    if (env_.RenameNoReplace(temporary, final_path) == 0) {
      entry.step = Entry::Step::kCreated;
      return;
    }
    if (errno == EEXIST) {
      (void)name_is_free();
    } else if (errno != EINVAL) {
      throw FileError(final_path, Message::kCannotReplace, errno);
    }
  }
  if (env_.Exchange(temporary, final_path) == 0) {
    entry.step = Entry::Step::kExchanged;
    return;
  }
  int error = errno;
  if (error == EINVAL) {
    // This file system cannot exchange two names: the old file, if there is
    // one, steps aside first.
    if (env_.Rename(final_path, entry.aside) == 0) {
      entry.step = Entry::Step::kMovedAside;
    } else if (errno != ENOENT) {
      throw FileError(final_path, Message::kCannotReplace, errno);
    }
    const bool moved_aside = entry.step == Entry::Step::kMovedAside;
    if (env_.Rename(temporary, final_path) == 0) {
      entry.step = moved_aside ? Entry::Step::kNewInPlace : Entry::Step::kCreated;
      return;
    }
    error = errno;
  } else if (error == ENOENT) {
    // No file of that name yet.
    if (env_.RenameNoReplace(temporary, final_path) == 0 ||
        (errno == EINVAL && env_.Rename(temporary, final_path) == 0)) {
      entry.step = Entry::Step::kCreated;
      return;
    }
    error = errno;
  }
  throw FileError(final_path, Message::kCannotReplace, error);
}

void ReplacementSet::Undo(Entry& entry, std::string& stranded) {
  const std::string& final_path = entry.final_path;
  const auto strand = [&](const std::string& where) {
    stranded += MessageText(Message::kOldLeftAt, {final_path, where});
  };
  switch (entry.step) {
    case Entry::Step::kNone:
      return;
    case Entry::Step::kExchanged:
      if (!OldIsAt(entry, entry.temporary->Path())) {
        // Someone took the old file away from under the temporary's name.
        stranded += MessageText(Message::kOldReplaced, {final_path});
        break;
      }
      if (env_.Exchange(entry.temporary->Path(), final_path) != 0) {
        entry.temporary_holds_old = true;
        strand(entry.temporary->Path());
      }
      break;
    case Entry::Step::kCreated:
      // A new file that cannot go stays; no old file is lost.
      if (HoldsTemporary(entry) || IsLink(final_path)) (void)env_.Remove(final_path);
      break;
    case Entry::Step::kNewInPlace:
      // The new file steps back to its temporary's name first: Windows
      // puts no file in place of one that is open, and the set holds the
      // new file open.
      if (!HoldsTemporary(entry) || env_.Rename(final_path, entry.temporary->Path()) != 0) {
        strand(entry.aside);
        break;
      }
      [[fallthrough]];
    case Entry::Step::kMovedAside:
    case Entry::Step::kRemoved:
      if (env_.Rename(entry.aside, final_path) != 0) strand(entry.aside);
      break;
  }
  entry.step = Entry::Step::kNone;
}

bool ReplacementSet::IsLink(const std::string& path) const {
  FileStatus status;
  return env_.Status(path, &status, false) == 0 && status.IsLink();
}

bool ReplacementSet::OldIsAt(const Entry& entry, const std::string& path) const {
  FileStatus status;
  const FileStatus& old = entry.old_file;
  return env_.Status(path, &status, false) == 0 && SameFile(status, old.device, old.inode) &&
         status.kind == old.kind && status.size == old.size;
}

bool ReplacementSet::HoldsTemporary(const Entry& entry) const {
  FileStatus status;
  return env_.Status(entry.final_path, &status, false) == 0 &&
         SameFile(status, entry.device, entry.inode);
}

void RemoveStaleTemporaries(Env& env, const std::string& folder, int64_t before) {
  std::vector<std::string> names;
  if (env.ListFolder(folder, &names) != 0) return;
  const std::string_view letters = kLetters;
  const std::string in_folder = folder == "." ? std::string() : folder;
  for (const std::string_view name : names) {
    // "<a file name>.vastrel-" and the random letters.
    const size_t mark = name.size() - std::min(name.size(), kRandomLength + kTemporaryMark.size());
    if (mark == 0 || name.substr(mark, kTemporaryMark.size()) != kTemporaryMark ||
        name.find_first_not_of(letters, mark + kTemporaryMark.size()) != std::string_view::npos) {
      continue;
    }
    const std::string path = in_folder + std::string(name);
    FileStatus status;
    if (env.Status(path, &status, false) == 0 && status.IsRegular() && status.modified < before) {
      (void)env.Remove(path);  // one that stays is tried again by the next run
    }
  }
}

}  // namespace vastrel
