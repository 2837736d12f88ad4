// The thin layer between the window and Qt: the file dialogs, the plain
// notice, the default display of an error and Qt's own Japanese texts. Tests
// answer the dialogs and boxes through an Answerer of their own.
#pragma once

#include <QString>
#include <exception>
#include <optional>
#include <string>

class QTranslator;
class QWidget;

namespace vastrel {

// What the user answers to a dialog or a message box. The default one shows
// the real thing; a test installs its own with ScopedAnswerer.
class Answerer {
 public:
  virtual ~Answerer() = default;
  // The bytes of the chosen file's full name, or nothing when the user
  // cancels. The open dialog offers SIMA files first, the save dialog
  // shapefiles, each with all files as the second choice. Each opens in
  // `start_folder` unless it is empty.
  virtual std::optional<std::string> ChooseFileToOpen(QWidget* parent, const QString& title,
                                                      const std::string& last_choice,
                                                      const std::string& start_folder) = 0;
  virtual std::optional<std::string> ChooseFileToSave(QWidget* parent,
                                                      const std::string& last_choice,
                                                      const std::string& start_folder) = 0;
  // A plain notice: the application title as caption, no icon, one "OK".
  virtual void ShowNotice(const QString& text) = 0;
  // An error: the application title as caption, an error icon, one OK.
  virtual void ShowError(const QString& text) = 0;
  // A question: the application title as caption, a question icon, "はい"
  // and "いいえ", the latter chosen by default and by Escape. True for はい.
  virtual bool Ask(const QString& question) = 0;
};

Answerer& CurrentAnswerer();

class ScopedAnswerer {
 public:
  explicit ScopedAnswerer(Answerer& answerer);
  ~ScopedAnswerer();
  ScopedAnswerer(const ScopedAnswerer&) = delete;
  ScopedAnswerer& operator=(const ScopedAnswerer&) = delete;

 private:
  Answerer* previous_;
};

// Message boxes are at least this wide, so that a window manager's title bar
// has room for their caption beside its buttons.
inline constexpr int kMessageBoxMinimumWidth = 240;

// The text of an error box: the message, with a "." added when its last byte
// sorts after "." ("I/O エラー (6)" gets none).
QString ErrorBoxText(const QString& message);

// Runs a window event handler; an error it raises is shown in the default
// error box, after which the window goes on as before.
template <typename Handler>
void RunHandler(Handler&& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    CurrentAnswerer().ShowError(ErrorBoxText(QString::fromUtf8(error.what())));
  }
}

// Loads Qt's own Japanese texts (the file dialogs' labels and buttons) into
// `translator` and installs it in the application, whatever the user's
// locale, since the whole window is Japanese. The translator must outlive its
// use; false when Qt's catalogue is not installed (Qt's texts stay English).
bool InstallQtJapanese(QTranslator& translator);

// A file dialog that remembers its own last choice (the bytes of its name).
class TOpenDialog {
 public:
  QString Title;
  std::string FileName;
  // Shows the dialog, in `start_folder` unless it is empty; true with
  // FileName set when the user chose a file.
  bool Execute(QWidget* parent, const std::string& start_folder);
};

class TSaveDialog {
 public:
  std::string FileName;
  // Shows the dialog, in `start_folder` unless it is empty.
  bool Execute(QWidget* parent, const std::string& start_folder);
};

}  // namespace vastrel
