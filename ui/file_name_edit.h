// An edit box that holds a file name as the bytes the system knows it by.
//
// Names are bytes on Linux, and a name unpacked from a Windows archive is
// Shift_JIS, not UTF-8. The box shows a name readably (UTF-8, or decoded
// from code page 932 when the bytes are not UTF-8) and gives back the very
// bytes it was given for as long as it shows that text; a text the user
// typed or pasted instead gives its UTF-8 bytes.
#pragma once

#include <QLineEdit>
#include <string>
#include <string_view>

namespace vastrel {

// How a file name's bytes are shown: as UTF-8 when they are UTF-8, else
// decoded from code page 932 (a byte that does not decode shows as U+FFFD).
QString ShownFileName(std::string_view bytes);

// The bytes of a name the user typed: its UTF-8.
std::string TypedFileName(const QString& text);

class FileNameEdit final : public QLineEdit {
 public:
  explicit FileNameEdit(QWidget* parent) : QLineEdit(parent) {}

  // Shows `bytes` and keeps them for Name().
  void SetName(std::string bytes);
  // The bytes of the name the box shows.
  std::string Name() const;

 private:
  std::string bytes_;
  QString shown_;
};

}  // namespace vastrel
