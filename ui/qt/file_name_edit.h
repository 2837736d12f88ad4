// An edit box that holds a file name as the bytes the system knows it by.
//
// Names are bytes on Linux, and a name unpacked from a Windows archive is
// Shift_JIS, not UTF-8. The box shows a name readably (UTF-8, or decoded
// from code page 932 when the bytes are not UTF-8) and gives back the very
// bytes it was given for the characters the user left as they were; what
// the user typed or pasted gives its UTF-8 bytes. So renaming the file of a
// Shift_JIS folder keeps the folder's bytes.
//
// A name is one line: an edit loses every line end it brings (a name copied
// from a terminal ends in one), and pasting a "file://" URL over the whole
// box takes the file it names, its percent-encoded bytes decoded, as the
// window core cleans a pasted name (CleanPastedName).
#pragma once

#include <QLineEdit>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QUrl;

namespace vastrel {

// How a file name's bytes are shown: as UTF-8 when they are UTF-8, else
// decoded from code page 932 (a byte that does not decode shows as U+FFFD).
QString ShownFileName(std::string_view bytes);

// The bytes of the local file a URL names, or nothing when it names none.
// A URL carries a name's bytes percent-encoded, whether or not they are UTF-8.
std::optional<std::string> LocalFileOf(const QUrl& url);

class FileNameEdit final : public QLineEdit {
 public:
  explicit FileNameEdit(QWidget* parent);

  // Shows `bytes` and keeps them for Name().
  void SetName(std::string bytes);
  // The bytes of the name the box shows.
  std::string Name() const;

 private:
  // Tidies what the user's edit made of the text (line ends, a URL).
  void TidyEdit(const QString& text);

  std::string bytes_;
  QString shown_;
  // Where the bytes of each character of shown_ start, and its length at
  // the end; npos for the second half of a surrogate pair.
  std::vector<size_t> starts_;
  QString before_edit_;  // the text before the user's latest edit
};

}  // namespace vastrel
