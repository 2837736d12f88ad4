#include "engine/files/commit_record.h"

#include <cerrno>
#include <charconv>
#include <string_view>

#include "engine/failures.h"
#include "engine/files/path_names.h"
#include "engine/messages.h"

namespace vastrel {
namespace {

constexpr char kRecordName[] = ".vastrel-commit";
// The first line, which names the layout, and the last, without which the
// record was cut short.
constexpr std::string_view kFirstLine = "vastrel commit 1\n";
constexpr std::string_view kLastLine = "end\n";

std::string InFolder(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (!IsFolderSeparator(path.back())) path += '/';
  path += name;
  return path;
}

// A name as its length, a colon and its bytes: a file name may hold any
// byte but '/' and NUL, a line break included.
void AppendName(std::string& text, std::string_view name) {
  text += std::to_string(name.size());
  text += ':';
  text += name;
}

// Reads what AppendName wrote, and the blank or line break after it.
class RecordReader {
 public:
  explicit RecordReader(std::string_view text) : text_(text) {}

  bool Consume(std::string_view expected) {
    if (!text_.starts_with(expected)) return false;
    text_.remove_prefix(expected.size());
    return true;
  }

  template <typename Number>
  bool ReadNumber(Number& number) {
    const auto [end, error] = std::from_chars(text_.data(), text_.data() + text_.size(), number);
    if (error != std::errc() || end == text_.data()) return false;
    text_.remove_prefix(static_cast<size_t>(end - text_.data()));
    return Consume(" ");
  }

  bool ReadName(std::string& name) {
    size_t size = 0;
    const auto [end, error] = std::from_chars(text_.data(), text_.data() + text_.size(), size);
    if (error != std::errc() || end == text_.data()) return false;
    text_.remove_prefix(static_cast<size_t>(end - text_.data()));
    if (!Consume(":") || text_.size() < size) return false;
    name.assign(text_.substr(0, size));
    text_.remove_prefix(size);
    return true;
  }

  bool AtEnd() const { return text_.empty(); }

 private:
  std::string_view text_;
};

// True for a plain name in the folder: a record names nothing outside it,
// whoever wrote it.
bool IsPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// True for a name that a commit gives a temporary or an old file.
bool IsTemporaryName(std::string_view name) {
  constexpr std::string_view kMark = ".vastrel-";
  constexpr size_t kLetters = 6;
  if (!IsPlainName(name) || name.size() <= kMark.size() + kLetters) return false;
  const size_t mark = name.size() - kMark.size() - kLetters;
  return name.substr(mark, kMark.size()) == kMark &&
         name.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz", mark + kMark.size()) ==
             std::string_view::npos;
}

std::string RecordText(const std::vector<CommitStep>& steps) {
  std::string text(kFirstLine);
  for (const CommitStep& step : steps) {
    const bool replace = step.kind == CommitStep::Kind::kReplace;
    text += replace ? "replace " : "remove ";
    text += std::to_string(step.device) + ' ' + std::to_string(step.inode) + ' ' +
            std::to_string(step.size) + ' ';
    AppendName(text, step.final_name);
    AppendName(text, step.temporary_name);
    AppendName(text, step.aside_name);
    text += '\n';
  }
  text += kLastLine;
  return text;
}

// The steps of a whole record; nothing when it was cut short.
std::optional<std::vector<CommitStep>> ParseRecord(std::string_view text) {
  RecordReader reader(text);
  if (!reader.Consume(kFirstLine)) return std::nullopt;
  std::vector<CommitStep> steps;
  while (!reader.Consume(kLastLine)) {
    CommitStep step;
    if (reader.Consume("replace ")) {
      step.kind = CommitStep::Kind::kReplace;
    } else if (reader.Consume("remove ")) {
      step.kind = CommitStep::Kind::kRemove;
    } else {
      return std::nullopt;
    }
    if (!reader.ReadNumber(step.device) || !reader.ReadNumber(step.inode) ||
        !reader.ReadNumber(step.size) || !reader.ReadName(step.final_name) ||
        !reader.ReadName(step.temporary_name) || !reader.ReadName(step.aside_name) ||
        !reader.Consume("\n") || !IsPlainName(step.final_name) ||
        !IsTemporaryName(step.aside_name) ||
        (step.kind == CommitStep::Kind::kReplace && !IsTemporaryName(step.temporary_name))) {
      return std::nullopt;
    }
    steps.push_back(std::move(step));
  }
  if (!reader.AtEnd()) return std::nullopt;
  return steps;
}

// The whole file at `path`; nothing when there is none.
std::optional<std::string> ReadRecord(Env& env, const std::string& path) {
  std::optional<std::string> text = ReadWholeFile(env, path, false);
  if (!text && errno != ENOENT) throw FileError(path, Message::kCannotRead, errno);
  return text;
}

void SyncFolder(Env& env, const std::string& folder) {
  if (env.SyncFolder(folder) != 0) throw FileError(folder, Message::kCannotSyncFolder, errno);
}

bool Exists(Env& env, const std::string& path) {
  FileStatus status;
  return env.Status(path, &status, false) == 0;
}

// True when `path` holds the new file of `step`.
bool HoldsNewFile(Env& env, const std::string& path, const CommitStep& step) {
  FileStatus status;
  return env.Status(path, &status, false) == 0 && status.IsRegular() &&
         status.device == step.device && status.inode == step.inode && status.size == step.size;
}

// Renames `from` to `to`, or raises naming `folder`.
void RenameOrRaise(Env& env, const std::string& from, const std::string& to,
                   const std::string& folder) {
  if (env.Rename(from, to) != 0) throw FileError(folder, Message::kCannotCompleteCommit, errno);
}

// Exchanges `from` and `to`, or raises naming `folder`.
void ExchangeOrRaise(Env& env, const std::string& from, const std::string& to,
                     const std::string& folder) {
  if (env.Exchange(from, to) != 0) throw FileError(folder, Message::kCannotCompleteCommit, errno);
}

// Puts the new file of `step`, which stands under its temporary, in place.
void RollForward(Env& env, const std::string& folder, const CommitStep& step) {
  const std::string final_path = InFolder(folder, step.final_name);
  const std::string temporary = InFolder(folder, step.temporary_name);
  if (!Exists(env, final_path)) {
    RenameOrRaise(env, temporary, final_path, folder);
  } else if (env.Exchange(temporary, final_path) != 0) {
    if (errno != EINVAL) throw FileError(folder, Message::kCannotCompleteCommit, errno);
    RenameOrRaise(env, final_path, InFolder(folder, step.aside_name), folder);
    RenameOrRaise(env, temporary, final_path, folder);
  }
}

// Takes back the old file of `step`, which holds the new one.
void RollBack(Env& env, const std::string& folder, const CommitStep& step) {
  const std::string final_path = InFolder(folder, step.final_name);
  const std::string temporary = InFolder(folder, step.temporary_name);
  const std::string aside = InFolder(folder, step.aside_name);
  if (step.kind == CommitStep::Kind::kRemove) {
    if (Exists(env, aside)) RenameOrRaise(env, aside, final_path, folder);
    return;
  }
  if (!HoldsNewFile(env, final_path, step)) return;  // never renamed
  if (Exists(env, temporary)) {
    ExchangeOrRaise(env, temporary, final_path, folder);
  } else if (Exists(env, aside)) {
    RenameOrRaise(env, aside, final_path, folder);
  } else if (env.Remove(final_path) != 0 && errno != ENOENT) {  // there was no old file
    throw FileError(folder, Message::kCannotCompleteCommit, errno);
  }
}

}  // namespace

std::string CommitRecordPath(const std::string& folder) { return InFolder(folder, kRecordName); }

void WriteCommitRecord(Env& env, const std::string& folder, const std::vector<CommitStep>& steps) {
  const std::string path = CommitRecordPath(folder);
  const std::string text = RecordText(steps);
  const std::unique_ptr<File> file = env.CreateOrEmpty(path);
  if (file == nullptr) throw FileError(path, Message::kCannotWrite, errno);
  // A record that could not be written goes if it can; the failure told
  // is the write's.
  if (const int error = WriteAllAt(*file, text.data(), text.size(), 0)) {
    (void)env.Remove(path);
    throw FileError(path, Message::kCannotWrite, error);
  }
  if (file->Sync() != 0 || file->Close() != 0) {
    const int error = errno;
    (void)env.Remove(path);
    throw FileError(path, Message::kCannotWrite, error);
  }
  try {
    SyncFolder(env, folder);
  } catch (const EInOutError&) {
    (void)env.Remove(path);
    throw;
  }
}

std::optional<std::string> CompleteInterruptedCommit(Env& env, const std::string& folder) {
  const std::string path = CommitRecordPath(folder);
  const std::optional<std::string> text = ReadRecord(env, path);
  if (!text) return std::nullopt;
  const std::optional<std::vector<CommitStep>> steps = ParseRecord(*text);
  std::optional<std::string> told;
  if (steps) {
    bool whole = true;
    for (const CommitStep& step : *steps) {
      if (step.kind == CommitStep::Kind::kReplace &&
          !HoldsNewFile(env, InFolder(folder, step.final_name), step) &&
          !HoldsNewFile(env, InFolder(folder, step.temporary_name), step)) {
        whole = false;
      }
    }
    for (const CommitStep& step : *steps) {
      if (!whole) {
        RollBack(env, folder, step);
      } else if (step.kind == CommitStep::Kind::kRemove) {
        const std::string final_path = InFolder(folder, step.final_name);
        if (Exists(env, final_path)) {
          RenameOrRaise(env, final_path, InFolder(folder, step.aside_name), folder);
        }
      } else if (!HoldsNewFile(env, InFolder(folder, step.final_name), step)) {
        RollForward(env, folder, step);
      }
    }
    SyncFolder(env, folder);
    // What is left is an old file or a new one that was not put in place:
    // one that stays is a stale temporary, which a later run removes.
    for (const CommitStep& step : *steps) {
      if (!step.temporary_name.empty()) (void)env.Remove(InFolder(folder, step.temporary_name));
      (void)env.Remove(InFolder(folder, step.aside_name));
    }
    told = MessageText(whole ? Message::kCommitCompleted : Message::kCommitUndone, {folder});
  }
  // A record cut short was never synced: no rename had begun. A record that
  // stays is completed again by the next run, which then finds nothing to do.
  (void)env.Remove(path);
  SyncFolder(env, folder);
  return told;
}

}  // namespace vastrel
