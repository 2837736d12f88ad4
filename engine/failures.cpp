#include "engine/failures.h"

#include <cerrno>
#include <optional>

#include "engine/text/readable_name.h"

namespace vastrel {

std::string LinePrefix(int64_t line_number) { return std::to_string(line_number) + " 行目: "; }

void Failure::NameLine(int64_t line_number) {
  const std::string place =
      field_named_ ? std::to_string(line_number) + " 行目 " : LinePrefix(line_number);
  std::runtime_error::operator=(std::runtime_error(place + what()));
}

void Failure::NameField(std::string_view field) {
  std::runtime_error::operator=(std::runtime_error(std::string(field) + ": " + what()));
  field_named_ = true;
}

EOverflow::EOverflow() : Failure("浮動小数点数のオーバーフロー") {}

EOutOfMemory::EOutOfMemory() : Failure("メモリが足りません") {}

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
      return "ファイルが見つかりません";
    case IoErrorKind::kInvalidName:
      return "不正なファイル名です";
    case IoErrorKind::kTooManyOpenFiles:
      return "オープンしたファイルが多すぎます";
    case IoErrorKind::kAccessDenied:
      return "ファイルへのアクセスが拒否されました";
    case IoErrorKind::kDiskFull:
      return "ディスクがいっぱいです";
  }
  return "I/O エラー (" + std::to_string(static_cast<int>(kind)) + ")";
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
    case EFBIG:
      return IoErrorKind::kDiskFull;
    default:
      return std::nullopt;
  }
}

}  // namespace

int EInOutError::NumberForErrno(int errno_value) {
  const std::optional<IoErrorKind> kind = KindForErrno(errno_value);
  return kind ? static_cast<int>(*kind) : errno_value;
}

std::string EInOutError::DescribeErrno(int errno_value) {
  // An errno without an entry of its own must not borrow the text of the
  // entry that happens to share its value (EIO is 5, for instance).
  if (errno_value == EFBIG) return "ファイルの大きさの上限を超えます";
  if (errno_value == ELOOP) return "シンボリックリンクをたどれません";
  // Windows refuses to replace a file that another program holds open
  // without delete sharing, as GDAL holds a layer that QGIS shows.
  if (errno_value == EBUSY) {
    return "ほかのプログラムがファイルを開いています (QGIS などで開いていれば閉じてください)";
  }
  const std::optional<IoErrorKind> kind = KindForErrno(errno_value);
  return kind ? MessageFor(*kind) : "I/O エラー (" + std::to_string(errno_value) + ")";
}

EInOutError FileError(const std::string& path, std::string_view what, int errno_value) {
  std::string context = ReadableName(path);
  context += what;
  context += ": ";
  return EInOutError::ForErrno(errno_value, context);
}

EInOutError ShapeFileLimitError(const std::string& shape_path) {
  return EInOutError(
      IoErrorKind::kDiskFull,
      ReadableName(shape_path) + " に書き込めません: シェープファイルの 4 GiB の上限を超えます");
}

}  // namespace vastrel
