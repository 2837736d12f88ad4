// The thin layer between the window and Qt: the event pump that the engine
// calls, the file dialogs, the plain notice and the default display of an
// error. Tests answer the dialogs and boxes through an Answerer of their own.
#pragma once

#include <QString>
#include <exception>
#include <optional>

#include "engine/progress.h"

class QWidget;

namespace vastrel {

// Handles every pending window event and returns without waiting.
class QtEventPump final : public EventPump {
 public:
  void PumpWindowEvents() override;
};

// What the user answers to a dialog or a message box. The default one shows
// the real thing; a test installs its own with ScopedAnswerer.
class Answerer {
 public:
  virtual ~Answerer() = default;
  // The chosen file's full name, or nothing when the user cancels.
  virtual std::optional<QString> ChooseFileToOpen(QWidget* parent, const QString& title,
                                                  const QString& last_choice) = 0;
  virtual std::optional<QString> ChooseFileToSave(QWidget* parent, const QString& last_choice) = 0;
  // A plain notice: the application title as caption, no icon, one "OK".
  virtual void ShowNotice(const QString& text) = 0;
  // An error: the application title as caption, an error icon, one OK.
  virtual void ShowError(const QString& text) = 0;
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

// A file dialog that remembers its own last choice.
class TOpenDialog {
 public:
  QString Title;
  QString FileName;
  // Shows the dialog; true with FileName set when the user chose a file.
  bool Execute(QWidget* parent);
};

class TSaveDialog {
 public:
  QString FileName;
  bool Execute(QWidget* parent);
};

}  // namespace vastrel
