#include "engine/failures.h"

#include <cerrno>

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

EInOutError::EInOutError(int error_number)
    : Failure(MessageFor(error_number)), error_number_(error_number) {}

EInOutError::EInOutError(int error_number, const std::string& message)
    : Failure(message), error_number_(error_number) {}

std::string EInOutError::MessageFor(int error_number) {
  switch (error_number) {
    case 2:
      return "ファイルが見つかりません";
    case 3:
      return "不正なファイル名です";
    case 4:
      return "オープンしたファイルが多すぎます";
    case 5:
      return "ファイルへのアクセスが拒否されました";
    case 100:
      return "ファイルの末尾以降を読み込みました";
    case 101:
      return "ディスクがいっぱいです";
    case 106:
      return "入力値が数値ではありません";
    default:
      return "I/O エラー (" + std::to_string(error_number) + ")";
  }
}

namespace {

// The table entry that stands for a POSIX errno value, or 0 when none does.
int TableNumberForErrno(int errno_value) {
  switch (errno_value) {
    case ENOENT:
      return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return 5;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return 101;
    default:
      return 0;
  }
}

}  // namespace

int EInOutError::NumberForErrno(int errno_value) {
  const int number = TableNumberForErrno(errno_value);
  return number != 0 ? number : errno_value;
}

std::string EInOutError::DescribeErrno(int errno_value) {
  // An errno without an entry of its own must not borrow the text of the
  // entry that happens to share its value (EIO is 5, for instance).
  if (errno_value == EFBIG) return "ファイルの大きさの上限を超えます";
  const int number = TableNumberForErrno(errno_value);
  return number != 0 ? MessageFor(number) : "I/O エラー (" + std::to_string(errno_value) + ")";
}

EInOutError FileError(const std::string& path, std::string_view what, int errno_value) {
  std::string message = path;
  message += what;
  message += ": ";
  message += EInOutError::DescribeErrno(errno_value);
  return EInOutError(EInOutError::NumberForErrno(errno_value), message);
}

}  // namespace vastrel
