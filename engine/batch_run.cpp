#include "engine/batch_run.h"

#include <cerrno>
#include <memory>
#include <optional>
#include <utility>

#include "engine/conversion_run.h"
#include "engine/counting_tee.h"
#include "engine/failures.h"
#include "engine/files/change_extension.h"
#include "engine/files/commit_record.h"
#include "engine/files/env.h"
#include "engine/files/interrupt_cleanup.h"
#include "engine/files/output_lock.h"
#include "engine/files/path_names.h"
#include "engine/files/replacement_set.h"
#include "engine/input_open.h"
#include "engine/messages.h"
#include "engine/run_warnings.h"
#include "engine/text/readable_name.h"

namespace vastrel {
namespace {

// Program-wide by design: a run that the event pump starts during another
// run is refused, whatever Env either of them has.
bool program_wide_run_under_way = false;

// Marks the run under way for its lifetime.
class RunMark {
 public:
  RunMark() {
    if (program_wide_run_under_way) throw Failure(MessageText(Message::kRunUnderWay));
    program_wide_run_under_way = true;
  }
  ~RunMark() { program_wide_run_under_way = false; }
  RunMark(const RunMark&) = delete;
  RunMark& operator=(const RunMark&) = delete;
};

// The folder that the output name names must exist.
void CheckOutputFolder(Env& env, const std::string& output_name) {
  const size_t start = FileNameStart(output_name);
  // A file in the root folder, or in a drive's current folder, has its
  // folder.
  if (start <= 1 || output_name[start - 1] == ':') return;
  const std::string folder = output_name.substr(0, start - 1);
  FileStatus status;
  if (env.Status(folder, &status) != 0) {
    if (errno == ENOENT)
      throw EInOutError(IoErrorKind::kInvalidName,
                        MessageText(Message::kOutputFolderMissing, {ReadableName(folder)}));
    if (errno == ENOTDIR)
      throw EInOutError(IoErrorKind::kInvalidName,
                        MessageText(Message::kOutputNotFolder, {ReadableName(folder)}));
    return;  // met again, and told, when the layers are created
  }
  if (!status.IsFolder()) {
    throw EInOutError(IoErrorKind::kInvalidName,
                      MessageText(Message::kOutputNotFolder, {ReadableName(folder)}));
  }
}

// Names that name no file fail before anything is read or written.
void CheckNames(Env& env, const std::string& input_name, const std::string& output_name) {
  if (input_name.empty()) {
    throw EInOutError(IoErrorKind::kInvalidName, MessageText(Message::kInputNameEmpty));
  }
  if (output_name.empty()) {
    throw EInOutError(IoErrorKind::kInvalidName, MessageText(Message::kOutputNameEmpty));
  }
  const std::string base = ChangeExtension(output_name, "");
  if (base.empty() || IsFolderSeparator(base.back())) {
    throw EInOutError(IoErrorKind::kInvalidName,
                      MessageText(Message::kOutputNameNoFile, {ReadableName(output_name)}));
  }
  CheckOutputFolder(env, output_name);
}

// A layer name that is a folder fails before anything is read or written.
void CheckNoLayerIsAFolder(Env& env, const std::vector<OutputFile>& output_files) {
  for (const OutputFile& file : output_files) {
    FileStatus status;
    if (env.Status(file.name, &status) == 0 && status.IsFolder()) {
      throw FileError(file.name, file.removable ? Message::kCannotRemove : Message::kCannotCreate,
                      EISDIR);
    }
  }
}

// A file of the group under way: converted and waiting for the commit,
// or failed.
struct GroupMember {
  size_t index;
  std::exception_ptr failure = nullptr;
  std::unique_ptr<RunWarnings> warnings = nullptr;
  FeatureCounts counts = {};
};

class Batch {
 public:
  Batch(std::vector<BatchFile> files, const ConversionOptions& options, const BatchFileDone& done,
        const BatchFileStarting& starting, const BatchStopRequested& stop_requested)
      : files_(std::move(files)),
        options_(options),
        env_(options.env),
        done_(done),
        starting_(starting),
        stop_requested_(stop_requested) {}

  void Run() {
    for (size_t index = 0; index < files_.size(); ++index) {
      if (stop_requested_ && stop_requested_()) break;
      GroupMember member{.index = index};
      try {
        if (starting_) starting_(index);
        Convert(files_[index], member);
      } catch (const std::exception&) {
        member.failure = std::current_exception();
        member.warnings.reset();
      }
      members_.push_back(std::move(member));
      if (group_files_ >= kGroupFiles || group_bytes_ >= kGroupBytes) {
        CommitGroup(index + 1 < files_.size());
      }
    }
    CommitGroup(false);
  }

 private:
  // Reads and writes one file into a set of its own, which then joins the
  // group's.
  void Convert(BatchFile& file, GroupMember& member) {
    std::unique_ptr<File> caller_input = CallerInput(options_, file.input_name);
    const ConversionOutput& output = file.output;
    const ConversionHost& host = file.host;
    CheckNames(env_, file.input_name, output.name);
    const std::string& first_file = output.files.front().name;
    const std::string folder = FolderOf(first_file);
    // A commit record names files of its own folder only.
    if (folder != group_folder_) CommitGroup(true);
    TakeFolder(folder, first_file, host.log);
    CheckNoLayerIsAFolder(env_, output.files);
    if (!group_) StartGroup(folder);
    // The files are written under temporary names and put in place only
    // once all of them are complete and the input has proved unchanged;
    // the warnings are told only then.
    member.warnings = std::make_unique<RunWarnings>();
    ReplacementSet files(env_);
    const std::unique_ptr<OutputWriter> writer =
        output.create_writer(env_, output.coordinate_system, files, *member.warnings);
    CountingTee tee(*writer, output.more_sinks);
    ReadInput(env_, file.input_name, std::move(caller_input), output.files, tee, options_.encoding,
              *member.warnings, host.pump);
    writer->Close();
    member.counts = tee.Counts();
    group_bytes_ += group_->Absorb(std::move(files));
    ++group_files_;
  }

  // A group's sync of its file system tells the write-back failures met
  // since its handle was opened: it is opened before the group's first
  // temporary is.
  void StartGroup(const std::string& folder) {
    group_.emplace(env_);
    group_->SyncTogetherThrough(env_.OpenFileSystemSync(folder));
    group_folder_ = folder;
  }

  // Locks `folder` for the rest of the batch when the batch first writes
  // into it, and finishes what killed runs left there, telling `log`.
  void TakeFolder(const std::string& folder, const std::string& first_file, ProgressLog& log) {
    for (const std::pair<std::string, std::unique_ptr<OutputFolderLock>>& taken : locks_) {
      if (taken.first == folder) return;
    }
    auto lock = std::make_unique<OutputFolderLock>(env_, first_file, options_.wait_for_lock);
    if (!lock->Held()) log.Append(OutputFolderLock::UnlockedNotice(folder));
    // A commit that a killed run left half done is finished before anything
    // else happens in the folder.
    if (const std::optional<std::string> done = CompleteInterruptedCommit(env_, folder)) {
      log.Append(*done);
    }
    RemoveStaleTemporaries(env_, folder, lock->TakenAt());
    locks_.emplace_back(folder, std::move(lock));
  }

  // Puts the group's sets in place, or fails every file of it, and tells
  // each of its files. An interruption that came during the commit ends
  // the program then, when `batch_goes_on`; else the caller tells it.
  void CommitGroup(bool batch_goes_on) {
    if (members_.empty()) return;
    std::exception_ptr group_failure;
    try {
      if (group_) group_->Commit();
    } catch (const std::exception&) {
      group_failure = std::current_exception();
    }
    group_.reset();
    group_folder_.clear();
    group_files_ = 0;
    group_bytes_ = 0;
    std::vector<GroupMember> members = std::move(members_);
    members_.clear();
    for (GroupMember& member : members) {
      if (member.failure == nullptr && group_failure != nullptr) member.failure = group_failure;
      if (member.failure == nullptr) {
        const ConversionHost& host = files_[member.index].host;
        member.warnings->ReportTo(host.warnings);
        member.counts.ReportTo(host.log);
      }
      done_(member.index, member.failure);
    }
    if (!batch_goes_on) return;
    if (const int interrupt = TakeDeferredInterrupt()) RaiseDeferredInterrupt(interrupt);
  }

  std::vector<BatchFile> files_;
  const ConversionOptions& options_;
  Env& env_;
  const BatchFileDone& done_;
  const BatchFileStarting& starting_;
  const BatchStopRequested& stop_requested_;
  std::vector<std::pair<std::string, std::unique_ptr<OutputFolderLock>>> locks_;
  std::optional<ReplacementSet> group_;
  std::string group_folder_;
  size_t group_files_ = 0;
  uint64_t group_bytes_ = 0;
  std::vector<GroupMember> members_;
};

}  // namespace

bool ConversionRunning() { return program_wide_run_under_way; }

void RunBatch(std::vector<BatchFile> files, const ConversionOptions& options,
              const BatchFileDone& done, const BatchFileStarting& starting,
              const BatchStopRequested& stop_requested) {
  RunMark mark;
  Batch(std::move(files), options, done, starting, stop_requested).Run();
}

void RunConversion(const std::string& input_name, ConversionOutput output,
                   const ConversionHost& host, const ConversionOptions& options) {
  std::vector<BatchFile> files;
  files.push_back({input_name, std::move(output), host});
  std::exception_ptr failure;
  RunBatch(std::move(files), options,
           [&failure](size_t, std::exception_ptr file_failure) { failure = file_failure; });
  if (failure != nullptr) std::rethrow_exception(failure);
}

}  // namespace vastrel
