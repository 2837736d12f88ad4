// The form's dialogs as Windows's own: the common file dialogs and the
// standard message boxes (MessageBoxW), modal to the window, with its title
// as caption. The question's いいえ is the default button and is also what
// Escape answers, which the standard box, having no Cancel button, would
// otherwise ignore. The window's handle is read at each dialog; its owner
// must outlive the dialogs.
#pragma once

#include <windows.h>

#include "ui/core/conversion_form.h"

namespace vastrel {

class Win32Dialogs final : public FormDialogs {
 public:
  explicit Win32Dialogs(const HWND& owner) : owner_(owner) {}

  // The open dialog's filters: SIMA files (*.sim;*.SIM), then all files; the
  // save dialog's: shapefiles (*.shp), then all files. Neither asks before
  // choosing an existing file or checks that a chosen file exists. The open
  // dialog lets the user choose several files (OFN_ALLOWMULTISELECT).
  std::vector<std::string> ChooseFilesToOpen(const std::string& title,
                                             const std::string& last_choice,
                                             const std::string& start_folder) override;
  std::optional<std::string> ChooseFileToSave(const std::string& last_choice,
                                              const std::string& start_folder) override;
  void ShowNotice(const std::string& text) override;
  void ShowError(const std::string& text) override;
  bool Ask(const std::string& question) override;

 private:
  const HWND& owner_;
};

}  // namespace vastrel
