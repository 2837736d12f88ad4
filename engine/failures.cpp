/*
 * Builds the text and the number that a failure carries to the user. For a system error, ForErrno
 * takes one errno down two paths: NumberForErrno settles the number and DescribeErrno the text,
 * both resting on the same switch from errno to kind. The public EInOutError constructors end in
 * the private one, which stores number and message together. NameLine and NameField then put words
 * before a message already made, and the field has to be named before the line for the two to read
 * as one phrase.
 */
#include "engine/failures.h"

#include <cerrno>
#include <optional>

#include "engine/text/readable_name.h"

namespace vastrel {

std::string LinePrefix(int64_t line_number) {
  return MessageText(Message::kLinePlace, {line_number});
}

void Failure::NameLine(int64_t line_number) {
  const std::string place = field_named_ ? MessageText(Message::kLineBeforeField, {line_number})
                                         : LinePrefix(line_number);
  // The standard exception offers no way to edit its text, so only the base part is assigned anew.
  // The derived type, error_number_ and field_named_ stay as they were, which is why a handler can
  // follow this with a bare throw. The new string is complete before the old text that what()
  // points to is replaced.
  std::runtime_error::operator=(std::runtime_error(place + what()));
}

void Failure::NameField(std::string_view field) {
  std::runtime_error::operator=(std::runtime_error(std::string(field) + ": " + what()));
  field_named_ = true;
}

EOverflow::EOverflow() : Failure(MessageText(Message::kFloatOverflow)) {}

EOutOfMemory::EOutOfMemory() : Failure(MessageText(Message::kOutOfMemory)) {}

EInOutError::EInOutError(IoErrorKind kind) : EInOutError(kind, MessageFor(kind)) {}

EInOutError::EInOutError(IoErrorKind kind, const std::string& message)
    : EInOutError(static_cast<int>(kind), message) {}

EInOutError::EInOutError(int error_number, const std::string& message)
    : Failure(message), error_number_(error_number) {}

EInOutError EInOutError::ForErrno(int errno_value, std::string_view context) {
  return EInOutError(NumberForErrno(errno_value),
                     std::string(context) + DescribeErrno(errno_value));
}

EInOutError EInOutError::Extended(std::string_view more) const {
  return EInOutError(error_number_, what() + std::string(more));
}

std::string EInOutError::MessageFor(IoErrorKind kind) {
  switch (kind) {
    case IoErrorKind::kFileNotFound:
      return MessageText(Message::kFileNotFound);
    case IoErrorKind::kInvalidName:
      return MessageText(Message::kInvalidName);
    case IoErrorKind::kTooManyOpenFiles:
      return MessageText(Message::kTooManyOpenFiles);
    case IoErrorKind::kAccessDenied:
      return MessageText(Message::kAccessDenied);
    case IoErrorKind::kDiskFull:
      return MessageText(Message::kDiskFull);
  }
  // Reached only by a value cast to the enum that has no case above; it still gets a text, with
  // its number in it.
  return MessageText(Message::kIoError, {static_cast<int>(kind)});
}

namespace {

// The kind that stands for a POSIX errno value, if one does.
std::optional<IoErrorKind> KindForErrno(int errno_value) {
  switch (errno_value) {
    case ENOENT:
      return IoErrorKind::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
      return IoErrorKind::kInvalidName;
    case EMFILE:
    case ENFILE:
      return IoErrorKind::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
      return IoErrorKind::kAccessDenied;
    case ENOSPC:
#ifdef EDQUOT  // Windows's C runtime has no quotas
    case EDQUOT:
#endif
    // Shares the number 101 with a full disk, though DescribeErrno gives it a text of its own.
    case EFBIG:
      return IoErrorKind::kDiskFull;
    default:
      return std::nullopt;
  }
}

}  // namespace

int EInOutError::NumberForErrno(int errno_value) {
  const std::optional<IoErrorKind> kind = KindForErrno(errno_value);
  // ENOSPC becomes 101, while EIO has no kind and stays 5, which is also the number of
  // kAccessDenied; the message is what tells those two apart.
  return kind ? static_cast<int>(*kind) : errno_value;
}

std::string EInOutError::DescribeErrno(int errno_value) {
  // An errno without an entry of its own must not borrow the text of the
  // entry that happens to share its value (EIO is 5, for instance).
  if (errno_value == EFBIG) return MessageText(Message::kFileTooLarge);
  // ELOOP has no kind, so without this line the user would get the general text with a bare
  // number.
  if (errno_value == ELOOP) return MessageText(Message::kLinkLoop);
  // Windows refuses to replace a file that another program holds open
  // without delete sharing, as GDAL holds a layer that QGIS shows.
  if (errno_value == EBUSY) {
    return MessageText(Message::kFileHeldOpen);
  }
  // The lookup comes last because EFBIG and EBUSY do have kinds, whose texts would otherwise
  // replace the more exact ones above.
  const std::optional<IoErrorKind> kind = KindForErrno(errno_value);
  return kind ? MessageFor(*kind) : MessageText(Message::kIoError, {errno_value});
}

EInOutError FileError(const std::string& path, Message what, int errno_value) {
  std::string context = MessageText(what, {ReadableName(path)});
  context += ": ";
  return EInOutError::ForErrno(errno_value, context);
}

EInOutError ShapeFileLimitError(const std::string& shape_path) {
  return EInOutError(IoErrorKind::kDiskFull,
                     MessageText(Message::kShapeFileLimit, {ReadableName(shape_path)}));
}

}  // namespace vastrel
