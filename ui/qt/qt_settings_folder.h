// Qt's own settings (the file dialogs' last folder, history and view) kept
// in a temporary folder for as long as one TemporaryQtSettings lives, so
// that the program leaves no QtProject.conf in the user's configuration
// folder. Create it after the application object and before the first
// dialog, and keep it until the last dialog has closed.
#pragma once

#include <QTemporaryDir>

namespace vastrel {

class TemporaryQtSettings {
 public:
  TemporaryQtSettings();
  // Qt's settings go back to the user's configuration folder.
  ~TemporaryQtSettings();
  TemporaryQtSettings(const TemporaryQtSettings&) = delete;
  TemporaryQtSettings& operator=(const TemporaryQtSettings&) = delete;

 private:
  QTemporaryDir folder_;
};

}  // namespace vastrel
