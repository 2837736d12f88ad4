// Output files written under temporary names and put in place all at once.
//
// Add() reserves, for a final name, a temporary beside it: an empty file in
// the same folder named "<final file name>.vastrel-XXXXXX", which the caller
// then writes through the file that created it. The set holds that file
// open until it is in place: the temporary is synced and given
// its mode and owner through it and never opened by name again, and its
// name is used only to put it in place, checked against the file created.
// RemoveOnCommit() asks for a final name to be gone after the commit; a
// later Add() of the same name cancels that, and the other way round.
// Commit() puts every temporary in place of its final name and removes the
// names to remove. If a step fails, Commit() undoes the steps it made and
// raises: every final name is then as it was before, byte for byte. A set
// that goes without a commit removes its temporaries and never touches a
// final name. Every final name is in one folder.
//
// The commit is durable: every temporary is written to the disk (File::Sync)
// before the first rename, and the commit record (commit_record.h) before
// it too; the folder is synced (fsync) after the last, and only then do the
// old contents and the record go. A power cut or a SIGKILL in between
// leaves a record from which the next run into the folder completes the
// commit. A replaced file keeps its mode and, where the run may, its owner
// and group; a new file has 0666 under the umask. A roll-back takes a name
// back only while it still holds the temporary this set put there, and the
// old file only from where it still stands. Callers serialise runs on one
// folder (output_lock.h): the set itself takes no lock.
//
// The temporaries are listed for removal on the interrupting signals (see
// interrupt_cleanup.h) until the commit writes its record; from then on the
// commit holds those signals back and goes to its end, and a signal that
// arrived is deferred (TakeDeferredInterrupt()) once the set is in place.
// Every file operation goes through the set's Env, which must outlive it;
// the set's own thread (SyncAhead) calls File::Sync while the caller
// goes on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/files/commit_record.h"
#include "engine/files/env.h"

namespace vastrel {

class ReplacementSet {
 public:
  explicit ReplacementSet(Env& env);
  ~ReplacementSet();
  ReplacementSet(const ReplacementSet&) = delete;
  ReplacementSet& operator=(const ReplacementSet&) = delete;

  // Reserves the temporary of `final_path` and gives it, open for writing;
  // the same file again for a path added before. The set owns it: the
  // caller writes through it and never closes it. Raises
  // EInOutError naming `final_path` when the temporary cannot be created or
  // the final name is a folder.
  File& Add(const std::string& final_path);

  // Removes `final_path`, if it exists, as part of the commit. Raises
  // EInOutError when it is a folder.
  void RemoveOnCommit(const std::string& final_path);

  // Starts the temporaries of `final_paths`, whose writing is complete, on
  // their way to the disk on a thread of the set's own, so that the commit
  // has little left to wait for; the commit tells a failure. Call it once
  // at most, and write nothing more to those temporaries.
  void SyncAhead(const std::vector<std::string>& final_paths);

  // Takes over every entry of `other`, whose writing is complete, so that
  // this set's commit puts them in place with its own; `other` is left
  // empty. A set that holds the entries of several sets syncs its
  // temporaries in one go through `file_system_sync` when it was given
  // one (SyncTogetherThrough), else each as a set does. No final name may be in both sets, and both
  // sets' names must be in one folder. Gives the bytes written to the temporaries taken over (but
  // for one whose sync ahead failed, which fails the commit).
  uint64_t Absorb(ReplacementSet&& other);
  // The handle (Env::OpenFileSystemSync) of the file system of the sets
  // this set will absorb, opened before the first of their temporaries was
  // created; null: none.
  void SyncTogetherThrough(std::unique_ptr<FileSystemSync> file_system_sync) {
    file_system_sync_ = std::move(file_system_sync);
  }

  // Puts the set in place, all of it or, raising EInOutError, none of it.
  // Call it once, with every temporary written.
  void Commit();

 private:
  struct Entry;
  void JoinSyncAhead();
  std::vector<CommitStep> Steps() const;
  void StartWriting(Entry& entry, bool sync);
  void Prepare(Entry& entry, bool sync);
  void SyncAtOnce();
  void SyncFolders() const;
  void Apply(Entry& entry);
  bool HoldsTemporary(const Entry& entry) const;
  bool OldIsAt(const Entry& entry, const std::string& path) const;
  bool IsLink(const std::string& path) const;
  void Undo(Entry& entry, std::string& stranded);
  Entry* Find(std::string_view final_path) const;

  Env& env_;
  std::vector<std::unique_ptr<Entry>> entries_;
  std::thread sync_ahead_;
  bool absorbed_ = false;
  std::unique_ptr<FileSystemSync> file_system_sync_;
};

// Removes what runs that were killed (SIGKILL, a power cut) left in
// `folder` (as FolderOf() gives it), whatever their output names: files
// named as temporaries, last changed before `before` (by the Env's file
// clock). Call it only while holding the folder's output lock, so that no
// live run owns them.
void RemoveStaleTemporaries(Env& env, const std::string& folder, int64_t before);

}  // namespace vastrel
