// The Qt window's dialogs (FormDialogs): Qt's file dialogs, offering SIMA
// files or shapefiles first, and message boxes with plain buttons, centred
// on the screen; and Qt's own Japanese texts for the file dialogs. Tests
// answer the form through a FormDialogs of their own instead.
#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "ui/core/conversion_form.h"

class QTranslator;

namespace vastrel {

class QtFormDialogs final : public FormDialogs {
 public:
  // The file dialogs open over `window` (none: over no window); the message
  // boxes never do. Set once the window is made; it may go before the
  // dialogs do.
  void SetParent(QWidget* window) { parent_ = window; }

  // Several existing files, or one name that need not exist.
  std::vector<std::string> ChooseFilesToOpen(const std::string& title,
                                             const std::string& last_choice,
                                             const std::string& start_folder) override;
  std::optional<std::string> ChooseFileToSave(const std::string& last_choice,
                                              const std::string& start_folder) override;
  // The boxes' caption is the application's name (QCoreApplication).
  void ShowNotice(const std::string& text) override;
  void ShowError(const std::string& text) override;
  bool Ask(const std::string& question) override;

 private:
  QPointer<QWidget> parent_;
};

// Message boxes are at least this wide, so that a window manager's title bar
// has room for their caption beside its buttons.
inline constexpr int kMessageBoxMinimumWidth = 240;

// Loads Qt's own Japanese texts (the file dialogs' labels and buttons) into
// `translator` and installs it in the application, whatever the user's
// locale, since the whole window is Japanese. The translator must outlive its
// use; false when Qt's catalogue is not installed (Qt's texts stay English).
[[nodiscard]] bool InstallQtJapanese(QTranslator& translator);

}  // namespace vastrel
