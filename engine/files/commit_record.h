// The record of a commit under way, which lets the next run into the folder
// finish a commit that a SIGKILL or a power cut stopped between two renames.
//
// Before its first rename, a commit of several files writes the record
// "<folder>/.vastrel-commit" and syncs it: for each file to put in place,
// its final name, its temporary and the new file's identity (device, inode
// and size); for each file to remove, its final name and the name it steps
// aside to; and for both, the name an old file steps aside to on a file
// system that cannot exchange two names. The record goes last, once every
// name is in place, the folder is synced and the old contents are gone.
//
// A run that finds a record, under the folder's output lock and before it
// removes stale temporaries, finishes that commit: it rolls it forward when
// every new file still stands under its final name or its temporary (a
// rename already made is recognised by the identity), and rolls it back,
// old files to their names, only when one is missing. A record cut short by
// the power cut was never synced: no rename had begun, and it just goes, as
// does one that names anything outside its folder or, for a temporary, a
// name no commit gives (whoever else may write to the folder wrote it).
// Every call goes through the Env, which must outlive the call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/files/env.h"
#include "engine/files/path_names.h"

namespace vastrel {

// One file of a commit; names are plain file names within the folder.
struct CommitStep {
  enum class Kind { kReplace, kRemove };
  Kind kind;
  std::string final_name = {};
  std::string temporary_name = {};  // empty for a removal
  std::string aside_name = {};
  // The new file's identity; zero for a removal.
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
};

// The record's path in `folder`, as FolderOf() gives it.
std::string CommitRecordPath(const std::string& folder);

// Writes the record of `steps` into `folder` and syncs it and the folder;
// raises EInOutError when it cannot.
void WriteCommitRecord(Env& env, const std::string& folder, const std::vector<CommitStep>& steps);

// Finishes the commit whose record `folder` holds, if any, and removes the
// record. Gives the line that tells what was done, or nothing when there
// was nothing to do. Raises EInOutError when a rename fails; the record
// then stays for the next run.
std::optional<std::string> CompleteInterruptedCommit(Env& env, const std::string& folder);

}  // namespace vastrel
