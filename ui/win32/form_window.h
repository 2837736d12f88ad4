// The main window on Windows: a window of the class TVastrelF holding the
// controls of form_layout.h, with their captions, places and tab order,
// scaled to the monitor's DPI and laid out again when it changes, in the
// form's font (form_font.h). It is a thin view: the user's events go to the
// ConversionForm it owns, which shows its state through it and asks through
// its dialogs (win32_dialogs.h).
//
// A paste into a name box leaves what CleanPastedName makes of the box's
// text. Files and folders dropped on the window are taken as the input
// (ConversionForm::TakeInputFiles). The pointer is the busy cursor while the form
// says so. Smaller than the controls' extent, the window scrolls. A logoff
// or shutdown during a run removes the run's temporaries and ends the
// program, as an interruption does (interrupt_cleanup.h). The program's
// message loop and the run's pump hand the window's messages through
// DispatchWindowMessage (win32_event_pump.h). Closing the window posts
// WM_QUIT.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "ui/core/conversion_form.h"
#include "ui/core/form_layout.h"
#include "ui/win32/form_font.h"
#include "ui/win32/win32_dialogs.h"
#include "ui/win32/win32_event_pump.h"

namespace vastrel {

class FormWindow final : public FormView {
 public:
  // Makes the window, hidden, and the form over it (ConversionForm::Create
  // has run); `settings_path` as ConversionForm takes it. The clock must
  // outlive the window.
  FormWindow(HINSTANCE instance, std::function<std::string()> settings_path,
             MonotonicClock& clock = SystemClock());
  ~FormWindow() override;
  FormWindow(const FormWindow&) = delete;
  FormWindow& operator=(const FormWindow&) = delete;

  // The window, or null once it is closed.
  HWND Handle() const { return window_; }
  ConversionForm& Form() { return form_; }
  void Show(int show_command);

  void ShowInputName(const std::string& name) override;
  void ShowOutputName(const std::string& name, bool selected) override;
  void ShowZoneItems(const std::vector<std::string>& items) override;
  void ShowZone(int zone_index) override;
  void ShowDatum(int datum_index) override;
  void ShowEncoding(int encoding_index) override;
  void ClearLog() override;
  void AppendLogLine(const std::string& line) override;
  void ShowBusy(bool busy) override;
  void EnableStop(bool enabled) override;
  void CloseWindow() override;

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM word, LPARAM value);
  static LRESULT CALLBACK ControlProcedure(HWND control, UINT message, WPARAM word, LPARAM value,
                                           UINT_PTR id, DWORD_PTR window);
  LRESULT Handle(UINT message, WPARAM word, LPARAM value);
  LRESULT HandleControl(HWND control, UINT message, WPARAM word, LPARAM value);

  HWND Control(FormControl control) const;
  void CreateControls();
  void FillList(FormControl list, const std::vector<std::string>& items);
  int Scaled(int pixels) const;
  // The font, places and scroll range for the window's DPI.
  void FitToDpi();
  void LayOutControls();
  void UpdateScrollRange();
  void Scroll(int bar, WORD request);
  void Command(FormControl control, WORD notification);
  void Paste(HWND box);
  void ShowText(FormControl box, const std::string& text);
  void RequestClose();

  HWND window_ = nullptr;
  Win32Dialogs dialogs_;
  Win32EventPump pump_;
  ConversionForm form_;
  std::unique_ptr<FormFont> font_;
  UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
  HWND last_focus_ = nullptr;  // the control that had the focus when the window was left
  POINT scrolled_{0, 0};       // how far the controls are scrolled, in pixels
  // The form is showing a text: the boxes' changes are no edits of the user's.
  bool showing_ = false;
  bool busy_ = false;
};

}  // namespace vastrel
