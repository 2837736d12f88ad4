/*
 * Runs a whole batch and prints each file's outcome as one block. Each file gets its own held log
 * and warnings, which the engine fills and the callback given to RunBatch prints once that file's
 * outcome is known. The callback also sorts the file into `converted` or `failed`, and from these
 * two lists come the progress line, the interrupt note, the summary and the exit status.
 */
#include "app/convert_batch.h"

#include <exception>
#include <ostream>
#include <string>
#include <vector>

#include "app/batch_names.h"
#include "app/console_text.h"
#include "engine/batch_run.h"
#include "engine/failures.h"
#include "engine/files/interrupt_cleanup.h"
#include "engine/messages.h"
#include "engine/shapefile_output.h"
#include "engine/text/readable_name.h"

namespace vastrel {
namespace {

// A file's log, held until its block is printed.
class HeldLog final : public ProgressLog {
 public:
  void Append(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

// A file's warnings, held until its block is printed.
class HeldWarnings final : public WarningLog {
 public:
  void Report(const std::vector<ReportedWarning>& warnings, int64_t) override {
    // Keeps the text alone; the input's name is put before it when the block is printed.
    for (const ReportedWarning& warning : warnings) lines.push_back(warning.text);
  }
  std::vector<std::string> lines;
};

// The files done of all, on a terminal's standard error, in place.
class ProgressLine {
 public:
  // A batch of one file gets no progress line, nor does a standard error that is no terminal.
  explicit ProgressLine(size_t total)
      : total_(total), shown_(total > 1 && StandardErrorIsTerminal()) {}

  void Show(size_t done) {
    if (!shown_) return;
    text_ = MessageText(Message::kBatchProgress, {done, total_});
    StandardError() << '\r' << text_ << std::flush;
  }
  // Before a block: the line goes, to come back after it.
  void Erase() {
    if (!shown_ || text_.empty()) return;
    // Blanks are counted by bytes, which are at least as many as the columns: a Japanese character
    // has three bytes and takes two columns.
    StandardError() << '\r' << std::string(text_.size(), ' ') << '\r' << std::flush;
    text_.clear();
  }

 private:
  const size_t total_;
  const bool shown_;
  std::string text_;
};

std::string JoinedNames(const std::vector<std::string>& names) {
  // An empty list gets words of its own, so that the interrupt note still reads as a sentence.
  if (names.empty()) return MessageText(Message::kBatchNoneConverted);
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
  return joined;
}

}  // namespace

int RunConvertBatch(const ConvertCommand& command, const ConversionOptions& options) {
  const std::vector<BatchName> names =
      BatchNames(options.env, command.inputs, *command.output_folder);
  std::ostream& out = StandardOutput();
  std::ostream& err = StandardError();
  // Sized once and never grown, so that the elements stay in place while the batch fills them and
  // the callback finds them by index.
  std::vector<HeldLog> logs(names.size());
  std::vector<HeldWarnings> warnings(names.size());
  NoEventPump pump;
  std::vector<BatchFile> files;
  for (size_t i = 0; i < names.size(); ++i) {
    files.push_back({names[i].input,
                     ShapefileOutput(names[i].output, command.epsg_code),
                     {logs[i], warnings[i], pump}});
  }
  std::vector<std::string> converted, failed;
  int output_error = 0;
  const auto note = [&] {
    SetInterruptNote(MessageText(Message::kBatchInterrupted,
                                 {names.size(), converted.size(), JoinedNames(converted)}) +
                     "\n");
  };
  // Set before the batch starts, so that an interruption during the first file already finds a
  // note, with 0 converted.
  note();
  ProgressLine progress(names.size());
  progress.Show(0);
  RunBatch(std::move(files), options, [&](size_t index, std::exception_ptr failure) {
    const std::string name = ReadableName(names[index].input);
    const std::string prefix = name + ": ";
    // The progress line must go first, or the block would be printed onto it when both streams
    // share a terminal.
    progress.Erase();
    out << name << '\n';
    for (const std::string& line : logs[index].lines) out << line << '\n';
    // The block reaches its reader before the next file begins.
    if (const int error = FlushStandardOutput(); error != 0 && output_error == 0) {
      // Only the first error is kept, and the batch goes on: the files still get converted though
      // their log is lost.
      output_error = error;
    }
    for (const std::string& line : warnings[index].lines) err << prefix << line << '\n';
    if (failure == nullptr) {
      converted.push_back(name);
    } else {
      try {
        std::rethrow_exception(failure);
      } catch (const std::exception& error) {
        err << prefix << error.what() << '\n';
      }
      failed.push_back(name);
    }
    // Follows the push above, so that the note counts this file too if it was converted.
    note();
    progress.Show(converted.size() + failed.size());
  });
  progress.Erase();
  // The batch is over, so its note must not outlive it.
  SetInterruptNote({});
  out << (failed.empty()
              ? MessageText(Message::kBatchSummary, {names.size(), converted.size(), 0})
              : MessageText(Message::kBatchSummaryFailed,
                            {names.size(), converted.size(), failed.size(), JoinedNames(failed)}))
      << '\n';
  // Told to the user only; the exit status does not depend on it.
  if (const int interrupt = TakeDeferredInterrupt()) {
    err << MessageText(Message::kInterruptDeferred, {InterruptName(interrupt)}) << '\n';
  }
  if (const int error = FlushStandardOutput(); error != 0 && output_error == 0) {
    output_error = error;
  }
  // A lost log gives 1 even when every file was converted.
  if (output_error != 0) {
    err << MessageText(Message::kLogNotWritten, {EInOutError::DescribeErrno(output_error)}) << '\n';
    return 1;
  }
  return failed.empty() ? 0 : 1;
}

}  // namespace vastrel
