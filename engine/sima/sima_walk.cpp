/*
 * Readies a SIMA input for two readings and checks at the end that a regular file kept its size
 * and modification time. Open settles in regular_ whether the file itself is read again or a copy;
 * the later steps branch on it. KeepForSecondPass takes the input out of the reader between the
 * passes, and CloseInput expects the second pass to have put it back.
 */
#include "engine/sima/sima_walk.h"

#include <cerrno>

#include "engine/messages.h"
#include "engine/text/readable_name.h"

namespace vastrel {
namespace {

// An unnamed file in the temporary folder, for the copy of an input that
// can be read only once; /tmp when $TMPDIR is unset or cannot hold one.
std::unique_ptr<File> CreateUnnamedTemporary(Env& env) {
  const std::string chosen = env.TemporaryFolder();
  const char* folder = chosen.c_str();
  for (const char* candidate : {folder, "/tmp"}) {
    if (*candidate == '\0') continue;
    // A failure then names the folder tried last, the one errno belongs to.
    folder = candidate;
    if (std::unique_ptr<File> file = env.CreateUnnamed(folder)) return file;
  }
  throw FileError(folder, Message::kCannotCopyInput, errno);
}

}  // namespace

void SimaWalk::Open(const std::string& name, std::unique_ptr<File> caller_input) {
  name_ = name;
  if (caller_input != nullptr) {
    start_ = caller_input->Position();
    reader_.Open(std::move(caller_input));
  } else if (!reader_.Open(name)) {
    if (errno == EISDIR)
      throw EInOutError(IoErrorKind::kAccessDenied,
                        MessageText(Message::kInputIsFolder, {ReadableName(name)}));
    throw FileError(name, Message::kCannotOpen, errno);
  }
  status_ = reader_.Status();
  // A regular file that cannot tell its position is copied like a pipe.
  regular_ = status_.IsRegular() && start_ >= 0;
}

void SimaWalk::StartCopy() { reader_.CopyInto(CreateUnnamedTemporary(env_)); }

void SimaWalk::KeepForSecondPass() {
  int64_t resume_at = first_left_.start;
  if (regular_) {
    second_pass_input_ = reader_.ReleaseFile();
    // Line starts count from where reading began: a file taken over at byte 100 whose first line
    // left is at 40 resumes at 140. The copy begins there already.
    resume_at += start_;
  } else {
    reader_.Close();
    second_pass_input_ = reader_.ReleaseCopy();
  }
  if (second_pass_input_->Seek(static_cast<uint64_t>(resume_at)) != resume_at) {
    throw FileError(name_, Message::kCannotReread, errno);
  }
}

void SimaWalk::CloseInput() {
  if (!regular_) {
    reader_.Close();
    return;
  }
  const std::unique_ptr<File> file = reader_.ReleaseFile();
  FileStatus now;
  if (file->Status(&now) != 0) {
    throw FileError(name_, Message::kCannotReread, errno);
  }
  if (now.size != status_.size || now.modified != status_.modified) {
    throw Failure(MessageText(Message::kInputChanged, {ReadableName(name_)}));
  }
  // Linux releases the descriptor even when close is interrupted.
  if (file->Close() != 0 && errno != EINTR) {
    throw EInOutError::ForErrno(errno);
  }
}

}  // namespace vastrel
