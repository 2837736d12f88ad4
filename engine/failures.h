// The ways a conversion can fail. Each failure carries the text that is shown
// to the user (UTF-8), made from the entries of messages.h; callers never
// catch them inside the engine.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/messages.h"

namespace vastrel {

// "N 行目: ", the place of a failure or a warning in the input; lines count
// from 1 as the reader cuts them.
std::string LinePrefix(int64_t line_number);

// Base of every failure the engine raises.
class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;

  // Puts LinePrefix(line_number) before the message; the failure keeps its
  // type and everything else, so it can be rethrown as it is. After
  // NameField the two read "N 行目 D00 の画地タイプ: ...".
  void NameLine(int64_t line_number);

  // Puts the field that failed, "D00 の画地タイプ: ", before the message.
  void NameField(std::string_view field);

 private:
  bool field_named_ = false;
};

// Gives what `read` gives; a Failure that it raises leaves with the name of
// the field that was read, `field` ("D00 の画地タイプ"), before its message.
template <typename Read>
auto ReadField(Message field, Read read) {
  try {
    return read();
  } catch (Failure& failure) {
    failure.NameField(MessageText(field));
    throw;
  }
}

// A field that is not a number of the expected kind.
class EConvertError : public Failure {
 public:
  using Failure::Failure;
};

// A coordinate too large for a double.
class EOverflow : public Failure {
 public:
  EOverflow();
};

// The kinds of a failed file operation, numbered after the classic DOS
// numbering of the message table.
enum class IoErrorKind : int {
  kFileNotFound = 2,
  kInvalidName = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kDiskFull = 101,
};

// A failed file operation. `ErrorNumber` is its kind's number, or, for a
// failure of the system that no kind stands for, the POSIX errno value.
class EInOutError : public Failure {
 public:
  // The message of the table for `kind`.
  explicit EInOutError(IoErrorKind kind);
  // A message of the caller's own, of the kind it stands for.
  EInOutError(IoErrorKind kind, const std::string& message);

  // The failure of the system that `errno_value` describes: `context`, then
  // DescribeErrno's text.
  static EInOutError ForErrno(int errno_value, std::string_view context = {});

  // The same failure with `more` after its message.
  EInOutError Extended(std::string_view more) const;

  int ErrorNumber() const { return error_number_; }

  // The table's message for a kind, e.g. "ファイルが見つかりません".
  static std::string MessageFor(IoErrorKind kind);
  // The error number that stands for a POSIX errno value: ENOENT is 2,
  // EACCES 5, ENOSPC 101 and so on; any other errno keeps its own value.
  static int NumberForErrno(int errno_value);
  // The text that describes a POSIX errno value to the user.
  static std::string DescribeErrno(int errno_value);

 private:
  EInOutError(int error_number, const std::string& message);

  int error_number_;
};

// A failed operation on the file `path`, numbered after `errno_value`:
// FileError(path, Message::kCannotCreate, ENOENT) says
// "<path> を作成できません: ファイルが見つかりません" with error number 2.
EInOutError FileError(const std::string& path, Message what, int errno_value);

// A shape that would take the .shp `shape_path` past the 4 GiB its offsets
// can address: "<shape_path> に書き込めません: シェープファイルの 4 GiB の上限
// を超えます", numbered as a full disk.
EInOutError ShapeFileLimitError(const std::string& shape_path);

// No memory for the point table.
class EOutOfMemory : public Failure {
 public:
  EOutOfMemory();
};

}  // namespace vastrel
