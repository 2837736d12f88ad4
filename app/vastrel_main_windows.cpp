// vastrel.exe [FILE...]: the window on Windows. The files named on the
// command line or opened with Vastrel from Explorer ("vastrel.exe" "%1")
// are taken as the input, as if chosen with 参　照 (several: a batch).
#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/files/interrupt_cleanup.h"
#include "ui/core/settings_location.h"
#include "ui/win32/form_window.h"
#include "ui/win32/wide_text.h"

namespace {

// The arguments after the program's name, as the system splits its
// command line.
std::vector<std::wstring> CommandLineArguments() {
  int count = 0;
  const std::unique_ptr<LPWSTR, decltype(&LocalFree)> arguments(
      CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree);
  if (!arguments) return {};
  return std::vector<std::wstring>(arguments.get() + std::min(count, 1), arguments.get() + count);
}

std::string FullName(const std::wstring& name) {
  std::wstring full(GetFullPathNameW(name.c_str(), 0, nullptr, nullptr), L'\0');
  const DWORD length =
      GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length == 0 || length >= full.size()) return vastrel::Utf8Text(name);
  full.resize(length);
  return vastrel::Utf8Text(full);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show_command) {
  // A console event (a console that started the program closing, a logoff)
  // during a run removes its temporaries, as with vastrel-convert.exe; the
  // window's own end of the session does the same (form_window.h).
  vastrel::InstallInterruptCleanup();
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  std::vector<std::string> input_files;
  for (const std::wstring& argument : CommandLineArguments()) {
    input_files.push_back(FullName(argument));
  }
  vastrel::FormWindow window(instance, [] { return vastrel::SettingsFilePath(); });
  if (window.Handle() == nullptr) return 1;
  if (!input_files.empty()) window.Form().TakeInputFiles(input_files);
  window.Show(show_command);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    vastrel::DispatchWindowMessage(window.Handle(), message);
  }
  return static_cast<int>(message.wParam);
}
