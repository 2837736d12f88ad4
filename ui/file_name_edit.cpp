/*
 * Keeps a name's bytes beside the text made from them; Name() compares texts, so an edit that is
 * undone by hand gives the original bytes again.
 */
#include "ui/file_name_edit.h"

#include <QStringDecoder>

#include "engine/sima/shift_jis.h"

namespace vastrel {

QString ShownFileName(std::string_view bytes) {
  const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
  // Stateless makes a character cut off at the end an error, instead of holding it back for more
  // input.
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  QString text = utf8.decode(view);
  if (!utf8.hasError()) return text;
  return QString::fromStdString(DecodeShiftJis(bytes));
}

std::string TypedFileName(const QString& text) { return text.toUtf8().toStdString(); }

void FileNameEdit::SetName(std::string bytes) {
  bytes_ = std::move(bytes);
  shown_ = ShownFileName(bytes_);
  setText(shown_);
}

std::string FileNameEdit::Name() const {
  const QString shown = text();
  return shown == shown_ ? bytes_ : TypedFileName(shown);
}

}  // namespace vastrel
