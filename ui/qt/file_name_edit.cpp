#include "ui/qt/file_name_edit.h"

#include <QUrl>
#include <algorithm>

#include "engine/text/shift_jis.h"
#include "engine/text/utf8.h"
#include "ui/core/conversion_form.h"

namespace vastrel {
namespace {

constexpr size_t kNotAStart = std::string::npos;

// A name's bytes decoded character by character, with where each shown
// character's bytes start (kNotAStart inside a character) and the name's
// length at the end.
struct DecodedName {
  QString text;
  std::vector<size_t> starts;
};

DecodedName Decode(std::string_view bytes) {
  const bool utf8 = IsUtf8(bytes);
  DecodedName decoded;
  for (size_t i = 0; i < bytes.size();) {
    size_t length = 1;
    QString character;
    if (utf8) {
      length = Utf8SequenceLength(bytes.substr(i));
      character = QString::fromUtf8(bytes.data() + i, static_cast<qsizetype>(length));
    } else {
      if (IsShiftJisLeadByte(bytes[i]) && i + 1 < bytes.size() &&
          IsShiftJisTrailByte(bytes[i + 1])) {
        length = 2;
      }
      character = QString::fromStdString(DecodeShiftJis(bytes.substr(i, length)));
    }
    for (qsizetype unit = 0; unit < character.size(); ++unit) {
      decoded.starts.push_back(unit == 0 ? i : kNotAStart);
    }
    decoded.text += character;
    i += length;
  }
  decoded.starts.push_back(bytes.size());
  return decoded;
}

// How many characters `a` and `b` share at their start, and then at their
// end (not counting those at the start again).
std::pair<qsizetype, qsizetype> SharedEnds(const QString& a, const QString& b) {
  const qsizetype most = std::min(a.size(), b.size());
  qsizetype head = 0;
  while (head < most && a[head] == b[head]) ++head;
  qsizetype tail = 0;
  while (tail < most - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
  return {head, tail};
}

bool IsLineEnd(QChar character) { return character == u'\r' || character == u'\n'; }

}  // namespace

QString ShownFileName(std::string_view bytes) { return Decode(bytes).text; }

std::optional<std::string> LocalFileOf(const QUrl& url) {
  if (!url.isValid() || !url.isLocalFile() || url.path().isEmpty()) return std::nullopt;
  return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

FileNameEdit::FileNameEdit(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textEdited, this, [this] { TidyEdit(text()); });
  connect(this, &QLineEdit::textChanged, this, [this] { before_edit_ = text(); });
}

void FileNameEdit::SetName(std::string bytes) {
  bytes_ = std::move(bytes);
  DecodedName decoded = Decode(bytes_);
  shown_ = std::move(decoded.text);
  starts_ = std::move(decoded.starts);
  setText(shown_);
}

std::string FileNameEdit::Name() const {
  const QString shown = text();
  if (shown == shown_) return bytes_;
  // Around the stretch the user edited, the characters keep their bytes.
  auto [head, tail] = SharedEnds(shown_, shown);
  while (starts_[head] == kNotAStart) --head;
  while (starts_[shown_.size() - tail] == kNotAStart) --tail;
  const size_t kept_head = starts_[head];
  const size_t kept_tail = starts_[shown_.size() - tail];
  return bytes_.substr(0, kept_head) + shown.mid(head, shown.size() - head - tail).toStdString() +
         bytes_.substr(kept_tail);
}

void FileNameEdit::TidyEdit(const QString& text) {
  // Typing puts in one character at a time; a paste or a drop may put in more.
  const auto [head, tail] = SharedEnds(before_edit_, text);
  const bool pasted = text.size() - head - tail > 1;

  QString tidy = text;
  tidy.removeIf(IsLineEnd);
  if (pasted) {
    // A "file:" URL over the whole box becomes the name of its file.
    const std::string typed = tidy.toStdString();
    if (std::string cleaned = CleanPastedName(typed); cleaned != typed) {
      SetName(std::move(cleaned));
      return;
    }
  }
  if (tidy == text) return;
  const qsizetype cursor = cursorPosition() - static_cast<qsizetype>(std::ranges::count_if(
                                                  text.first(cursorPosition()), IsLineEnd));
  setText(tidy);
  setCursorPosition(static_cast<int>(cursor));
}

}  // namespace vastrel
