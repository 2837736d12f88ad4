#include "ui/win32/win32_dialogs.h"

#include <commdlg.h>

#include "ui/core/form_layout.h"
#include "ui/win32/wide_text.h"

namespace vastrel {
namespace {

// Filters as GetOpenFileNameW takes them: pairs of a label and its
// patterns, each ending in a null character, and a null character after the
// last pair (the literal's own).
constexpr wchar_t kSimaFilters[] =
    L"SIMA ファイル (*.sim;*.SIM)\0*.sim;*.SIM\0すべてのファイル (*.*)\0*.*\0";
constexpr wchar_t kShapefileFilters[] =
    L"シェープファイル (*.shp)\0*.shp\0すべてのファイル (*.*)\0*.*\0";

// Room for the longest name that the wide calls take.
constexpr size_t kNameCapacity = 32768;

// The name that the dialog shows at its start: in `start_folder`, the file
// name of the last choice; without a folder, the last choice itself.
std::wstring StartName(const std::string& last_choice, const std::string& start_folder) {
  std::wstring name = WideText(last_choice);
  if (!start_folder.empty()) {
    const size_t folder_end = name.find_last_of(L"\\/:");
    if (folder_end != std::wstring::npos) name.erase(0, folder_end + 1);
  }
  return name;
}

// The names the dialog chose, from its buffer: one full name, or with
// several files (OFN_ALLOWMULTISELECT), their folder and then each file's
// name, each ending in a null character, the last two.
std::vector<std::string> ChosenNames(const std::wstring& buffer) {
  std::vector<std::wstring> parts;
  for (size_t start = 0; start < buffer.size() && buffer[start] != L'\0';) {
    const size_t end = buffer.find(L'\0', start);
    parts.push_back(buffer.substr(start, end - start));
    start = end + 1;
  }
  if (parts.size() <= 1) {
    return parts.empty() ? std::vector<std::string>() : std::vector{Utf8Text(parts.front())};
  }
  std::wstring folder = parts.front();
  if (folder.back() != L'\\') folder += L'\\';
  std::vector<std::string> names;
  for (size_t i = 1; i < parts.size(); ++i) names.push_back(Utf8Text(folder + parts[i]));
  return names;
}

std::vector<std::string> ChooseFiles(HWND owner, const wchar_t* filters, const std::string& title,
                                     const std::string& last_choice,
                                     const std::string& start_folder, bool save) {
  std::wstring name = StartName(last_choice, start_folder);
  name.resize(kNameCapacity, L'\0');
  const std::wstring folder = WideText(start_folder);
  const std::wstring caption = WideText(title);
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filters;
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = name.data();
  dialog.nMaxFile = static_cast<DWORD>(name.size());
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.lpstrTitle = caption.empty() ? nullptr : caption.c_str();
  dialog.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                 (save ? 0 : OFN_ALLOWMULTISELECT);
  if (!(save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog))) return {};
  return ChosenNames(name);
}

int ShowBox(HWND owner, const std::string& text, UINT style) {
  return MessageBoxW(owner, WideText(text).c_str(), WideText(kMessageBoxCaption).c_str(), style);
}

// While it lives, Escape in a dialog box of this thread (the question's
// box) presses its いいえ.
class EscapeAnswersNo {
 public:
  EscapeAnswersNo()
      : hook_(SetWindowsHookExW(WH_MSGFILTER, &Filter, nullptr, GetCurrentThreadId())) {}
  ~EscapeAnswersNo() {
    if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
  }
  EscapeAnswersNo(const EscapeAnswersNo&) = delete;
  EscapeAnswersNo& operator=(const EscapeAnswersNo&) = delete;

 private:
  static LRESULT CALLBACK Filter(int code, WPARAM word, LPARAM message_address) {
    const auto* message = reinterpret_cast<const MSG*>(message_address);
    if (code == MSGF_DIALOGBOX && message->message == WM_KEYDOWN && message->wParam == VK_ESCAPE) {
      PostMessageW(GetAncestor(message->hwnd, GA_ROOT), WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED),
                   0);
      return TRUE;
    }
    return CallNextHookEx(nullptr, code, word, message_address);
  }

  HHOOK hook_;
};

}  // namespace

std::vector<std::string> Win32Dialogs::ChooseFilesToOpen(const std::string& title,
                                                         const std::string& last_choice,
                                                         const std::string& start_folder) {
  return ChooseFiles(owner_, kSimaFilters, title, last_choice, start_folder, /*save=*/false);
}

std::optional<std::string> Win32Dialogs::ChooseFileToSave(const std::string& last_choice,
                                                          const std::string& start_folder) {
  std::vector<std::string> chosen =
      ChooseFiles(owner_, kShapefileFilters, "", last_choice, start_folder, /*save=*/true);
  if (chosen.empty()) return std::nullopt;
  return std::move(chosen.front());
}

void Win32Dialogs::ShowNotice(const std::string& text) { ShowBox(owner_, text, MB_OK); }

void Win32Dialogs::ShowError(const std::string& text) {
  ShowBox(owner_, text, MB_OK | MB_ICONERROR);
}

bool Win32Dialogs::Ask(const std::string& question) {
  const EscapeAnswersNo escape;
  return ShowBox(owner_, question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

}  // namespace vastrel
