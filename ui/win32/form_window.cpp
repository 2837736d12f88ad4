/*
 * Shows the main form as a Win32 window and joins it to the form's logic in form_. Messages enter
 * by WindowProcedure, which finds the object stored with the window and hands them to Handle; what
 * the user does in a control goes on through Command to form_, which can answer through the show,
 * log and close methods. The name boxes and the log pass their own messages through HandleControl
 * first. The layout is in pixels at 96 DPI; dpi_ and scrolled_ turn it into places in the window,
 * so a change of either calls for LayOutControls.
 */
#include "ui/win32/form_window.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "engine/conversion_run.h"
#include "engine/files/interrupt_cleanup.h"
#include "ui/win32/resources.h"
#include "ui/win32/wide_text.h"

namespace vastrel {
namespace {

constexpr wchar_t kWindowClass[] = L"TVastrelF";
constexpr int kFirstControlId = 100;
// What a click on a scroll bar's arrow scrolls, in pixels at 96 DPI.
constexpr int kScrollLine = 8;

struct ControlKind {
  const wchar_t* window_class;
  DWORD style;
  DWORD extended_style;
};

ControlKind KindOf(const ControlLayout& layout) {
  constexpr DWORD kLabel = SS_NOPREFIX | SS_CENTERIMAGE;
  constexpr DWORD kNameBox = ES_AUTOHSCROLL;
  constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL;
  switch (layout.control) {
    case FormControl::kInputLabel:
    case FormControl::kOutputLabel:
    case FormControl::kZoneLabel:
    case FormControl::kEncodingLabel:
      return {WC_STATICW, kLabel | (layout.right_aligned ? SS_RIGHT : SS_LEFT), 0};
    case FormControl::kInputName:
    case FormControl::kOutputName:
      return {WC_EDITW, kNameBox, WS_EX_CLIENTEDGE};
    case FormControl::kLog:
      // Without ES_AUTOHSCROLL the log wraps long lines at its width instead of running on to the
      // right.
      return {WC_EDITW, ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, WS_EX_CLIENTEDGE};
    case FormControl::kZone:
    case FormControl::kDatum:
    case FormControl::kEncoding:
      return {WC_COMBOBOXW, kList, 0};
    case FormControl::kBrowseInput:
    case FormControl::kConvert:
    case FormControl::kExit:
    case FormControl::kBrowseOutput:
    case FormControl::kStop:
      break;
  }
  return {WC_BUTTONW, BS_PUSHBUTTON, 0};
}

bool IsList(FormControl control) {
  return control == FormControl::kZone || control == FormControl::kDatum ||
         control == FormControl::kEncoding;
}

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Runs `action` when it goes out of scope: the end of what a Win32 call
// began.
template <typename Action>
class AtScopeEnd {
 public:
  explicit AtScopeEnd(Action action) : action_(std::move(action)) {}
  ~AtScopeEnd() { action_(); }
  AtScopeEnd(const AtScopeEnd&) = delete;
  AtScopeEnd& operator=(const AtScopeEnd&) = delete;

 private:
  Action action_;
};

// The clipboard's text, or nothing.
std::wstring ClipboardText(HWND owner) {
  if (!OpenClipboard(owner)) return {};
  const AtScopeEnd close([] { CloseClipboard(); });
  const HANDLE data = GetClipboardData(CF_UNICODETEXT);
  const auto* text = data != nullptr ? static_cast<const wchar_t*>(GlobalLock(data)) : nullptr;
  if (text == nullptr) return {};
  const AtScopeEnd unlock([data] { GlobalUnlock(data); });
  return text;
}

// The full names of the files and folders dropped, in the drop's order.
std::vector<std::string> DroppedFiles(HDROP drop) {
  const AtScopeEnd finish([drop] { DragFinish(drop); });
  std::vector<std::string> names;
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    // With no buffer the call gives the length without the terminator: C:\a.shp has 8 characters,
    // gets room for 9 and is cut back to 8.
    std::wstring name(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
    name.resize(DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size())));
    names.push_back(Utf8Text(name));
  }
  return names;
}

void RegisterWindowClass(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExW(instance, kWindowClass, &existing)) return;
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = instance;
  window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(VASTREL_ICON));
  window_class.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(VASTREL_ICON),
                                                       IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                       GetSystemMetrics(SM_CYSMICON), 0));
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // A system colour in place of a brush is given as its index plus one, which leaves zero to mean
  // no brush.
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = kWindowClass;
  RegisterClassExW(&window_class);
}

}  // namespace

FormWindow::FormWindow(HINSTANCE instance, std::function<std::string()> settings_path,
                       MonotonicClock& clock)
    : dialogs_(window_),
      pump_(clock, window_),
      form_(*this, dialogs_, pump_, std::move(settings_path)) {
  RegisterWindowClass(instance, &WindowProcedure);
  // The object goes along as the last argument, so WindowProcedure can set window_ while this call
  // still runs; the result needs no storing. The size is not scaled yet, since the window's DPI
  // can be asked only once it exists.
  CreateWindowExW(0, kWindowClass, WideText(kFormTitle).c_str(),
                  WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL | WS_CLIPCHILDREN,
                  kControlsFrame.left, kControlsFrame.top, kControlsFrame.width,
                  kControlsFrame.height, nullptr, nullptr, instance, this);
  if (window_ == nullptr) return;
  dpi_ = GetDpiForWindow(window_);
  CreateControls();
  SetWindowPos(window_, nullptr, Scaled(kControlsFrame.left), Scaled(kControlsFrame.top),
               Scaled(kControlsFrame.width), Scaled(kControlsFrame.height),
               SWP_NOZORDER | SWP_NOACTIVATE);
  FitToDpi();
  DragAcceptFiles(window_, TRUE);
  // Comes last, so that whatever the form shows finds its controls made and laid out.
  form_.Create();
}

FormWindow::~FormWindow() {
  // The members are still alive here, so messages sent while the window goes find form_ and font_
  // usable.
  if (window_ != nullptr) DestroyWindow(window_);
}

void FormWindow::Show(int show_command) {
  ShowWindow(window_, show_command);
  UpdateWindow(window_);
}

HWND FormWindow::Control(FormControl control) const {
  // Gives null until CreateControls has made the control. Handle undoes the sum: id 103 is the
  // control whose enum value is 3.
  return GetDlgItem(window_, kFirstControlId + static_cast<int>(control));
}

int FormWindow::Scaled(int pixels) const {
  // Rounds to the nearest pixel: 8 becomes 10 at 120 DPI and 12 at 144.
  return MulDiv(pixels, static_cast<int>(dpi_), USER_DEFAULT_SCREEN_DPI);
}

void FormWindow::CreateControls() {
  const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window_, GWLP_HINSTANCE));
  // Made in tab order: the order of the window's children is the order in
  // which Tab visits them.
  for (const ControlLayout& layout : FormLayout()) {
    const ControlKind kind = KindOf(layout);
    // Made with no size or place, which LayOutControls sets later; for a child window the menu
    // argument carries its id.
    const HWND control = CreateWindowExW(
        kind.extended_style, kind.window_class, WideText(layout.caption).c_str(),
        WS_CHILD | WS_VISIBLE | (layout.tab_stop ? WS_TABSTOP : 0) | kind.style, 0, 0, 0, 0,
        window_,
        reinterpret_cast<HMENU>(
            static_cast<INT_PTR>(kFirstControlId + static_cast<int>(layout.control))),
        instance, nullptr);
    switch (layout.control) {
      case FormControl::kInputName:
      case FormControl::kOutputName:
        SetWindowSubclass(control, &ControlProcedure, 0, reinterpret_cast<DWORD_PTR>(this));
        break;
      case FormControl::kLog:
        // Zero raises the limit to the most an edit control can take, so a long log is not stopped
        // at the default one.
        SendMessageW(control, EM_SETLIMITTEXT, 0, 0);
        SetWindowSubclass(control, &ControlProcedure, 0, reinterpret_cast<DWORD_PTR>(this));
        break;
      default:
        break;
    }
  }
  FillList(FormControl::kDatum, ConversionForm::DatumItems());
  FillList(FormControl::kEncoding, ConversionForm::EncodingItems());
  SendMessageW(Control(FormControl::kDatum), CB_SETCURSEL, 0, 0);
  SendMessageW(Control(FormControl::kEncoding), CB_SETCURSEL, 0, 0);
}

// Replaces the items and keeps the choice by its position: item 5 stays chosen when new names for
// the same places come in. A list with no choice, where CB_GETCURSEL gives -1, or with too few new
// items ends up with none.
void FormWindow::FillList(FormControl list, const std::vector<std::string>& items) {
  const HWND box = Control(list);
  const LRESULT chosen = SendMessageW(box, CB_GETCURSEL, 0, 0);
  SendMessageW(box, CB_RESETCONTENT, 0, 0);
  for (const std::string& item : items) {
    SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideText(item).c_str()));
  }
  SendMessageW(box, CB_SETMINVISIBLE, items.size(), 0);
  if (chosen >= 0 && static_cast<size_t>(chosen) < items.size()) {
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
  }
}

void FormWindow::FitToDpi() {
  auto font = std::make_unique<FormFont>(dpi_);
  for (const ControlLayout& layout : FormLayout()) {
    SendMessageW(Control(layout.control), WM_SETFONT, reinterpret_cast<WPARAM>(font->Get()), TRUE);
  }
  // The old font is deleted only here, after the controls have been given the new one, since
  // WM_SETFONT does not copy the font.
  font_ = std::move(font);
  UpdateScrollRange();
  LayOutControls();
}

void FormWindow::LayOutControls() {
  for (const ControlLayout& layout : FormLayout()) {
    const HWND control = Control(layout.control);
    if (control == nullptr) return;  // the window is being made
    const FormRect& place = layout.place;
    const int height = Scaled(place.height);
    SetWindowPos(control, nullptr, Scaled(place.left) - scrolled_.x,
                 Scaled(place.top) - scrolled_.y, Scaled(place.width), height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (IsList(layout.control)) {
      // A list's height is that of its field, which its font sets: the
      // field's items grow or shrink by what the field lacks or has over.
      RECT field;
      GetWindowRect(control, &field);
      const auto item_height = static_cast<int>(SendMessageW(control, CB_GETITEMHEIGHT, -1, 0));
      // With items of 16, a wanted height of 24 and a field measured at 22, the items become 16 +
      // 24 - 22 = 18.
      const int fitted = item_height + height - static_cast<int>(field.bottom - field.top);
      if (fitted > 0 && fitted != item_height) {
        SendMessageW(control, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), fitted);
      }
    }
  }
  InvalidateRect(window_, nullptr, TRUE);
}

void FormWindow::UpdateScrollRange() {
  RECT client;
  GetClientRect(window_, &client);
  const struct {
    int bar;
    int extent;
    LONG page;
    LONG* scrolled;
  } bars[] = {{SB_HORZ, Scaled(kControlsWidth), client.right, &scrolled_.x},
              {SB_VERT, Scaled(kControlsHeight), client.bottom, &scrolled_.y}};
  for (const auto& bar : bars) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // The range includes both ends and the furthest position is nMax - nPage + 1: an extent of 600
    // with a page of 400 gives 599 and scrolls up to 200.
    info.nMax = bar.extent - 1;
    info.nPage = static_cast<UINT>(std::max<LONG>(bar.page, 0));
    info.nPos = *bar.scrolled;
    SetScrollInfo(window_, bar.bar, &info, TRUE);
    info.fMask = SIF_POS;
    // Windows limits the position to the new range, so it is read back: a window made larger while
    // scrolled to its end moves its controls back into view.
    GetScrollInfo(window_, bar.bar, &info);
    *bar.scrolled = info.nPos;
  }
}

void FormWindow::Scroll(int bar, WORD request) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  GetScrollInfo(window_, bar, &info);
  int position = info.nPos;
  switch (request) {
    case SB_LINEUP:
      position -= Scaled(kScrollLine);
      break;
    case SB_LINEDOWN:
      position += Scaled(kScrollLine);
      break;
    case SB_PAGEUP:
      position -= static_cast<int>(info.nPage);
      break;
    case SB_PAGEDOWN:
      position += static_cast<int>(info.nPage);
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      position = info.nTrackPos;
      break;
    case SB_TOP:
      position = info.nMin;
      break;
    case SB_BOTTOM:
      position = info.nMax;
      break;
    default:
      return;
  }
  info.fMask = SIF_POS;
  info.nPos = position;
  // The new position was not limited above, since SetScrollInfo does that: at 96 DPI with a
  // furthest position of 200, a line down from 195 asks for 203 and is read back as 200.
  SetScrollInfo(window_, bar, &info, TRUE);
  GetScrollInfo(window_, bar, &info);
  (bar == SB_HORZ ? scrolled_.x : scrolled_.y) = info.nPos;
  LayOutControls();
}

// A single-line edit box sends EN_CHANGE before SetWindowTextW returns. showing_ makes Command
// pass over it, so that a name the form shows is not taken for one the user typed. The former
// value is put back instead of false, so a nested call does not end the outer one's cover.
void FormWindow::ShowText(FormControl box, const std::string& text) {
  const bool showing = showing_;
  showing_ = true;
  const AtScopeEnd restore([this, showing] { showing_ = showing; });
  SetWindowTextW(Control(box), WideText(text).c_str());
}

void FormWindow::ShowInputName(const std::string& name) { ShowText(FormControl::kInputName, name); }

void FormWindow::ShowOutputName(const std::string& name, bool selected) {
  ShowText(FormControl::kOutputName, name);
  if (selected) SendMessageW(Control(FormControl::kOutputName), EM_SETSEL, 0, -1);
}

void FormWindow::ShowZoneItems(const std::vector<std::string>& items) {
  FillList(FormControl::kZone, items);
}

void FormWindow::ShowZone(int zone_index) {
  // CB_SETCURSEL sends no CBN_SELCHANGE, so the form does not hear of its own choice and no flag
  // is needed as in ShowText; an index of -1 clears the choice.
  SendMessageW(Control(FormControl::kZone), CB_SETCURSEL, static_cast<WPARAM>(zone_index), 0);
}

void FormWindow::ShowDatum(int datum_index) {
  SendMessageW(Control(FormControl::kDatum), CB_SETCURSEL, static_cast<WPARAM>(datum_index), 0);
}

void FormWindow::ShowEncoding(int encoding_index) {
  SendMessageW(Control(FormControl::kEncoding), CB_SETCURSEL, static_cast<WPARAM>(encoding_index),
               0);
}

void FormWindow::ClearLog() { SetWindowTextW(Control(FormControl::kLog), L""); }

void FormWindow::AppendLogLine(const std::string& line) {
  const HWND log = Control(FormControl::kLog);
  const int end = GetWindowTextLengthW(log);
  // The break goes before a line rather than after it, so the first line has none and no empty
  // line trails the last.
  const std::wstring text = (end > 0 ? L"\r\n" : L"") + WideText(line);
  // An empty selection at the end makes EM_REPLACESEL insert there, wherever the user had put the
  // caret.
  SendMessageW(log, EM_SETSEL, static_cast<WPARAM>(end), end);
  SendMessageW(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
  SendMessageW(log, EM_SCROLLCARET, 0, 0);
}

void FormWindow::ShowBusy(bool busy) {
  busy_ = busy;
  POINT pointer;
  GetCursorPos(&pointer);
  const HWND under = WindowFromPoint(pointer);
  // WM_SETCURSOR comes when the mouse moves, so a pointer resting over the window is changed at
  // once; over other windows it is left alone.
  if (under == window_ || IsChild(window_, under)) {
    SetCursor(LoadCursorW(nullptr, busy ? IDC_APPSTARTING : IDC_ARROW));
  }
}

void FormWindow::EnableStop(bool enabled) { EnableWindow(Control(FormControl::kStop), enabled); }

void FormWindow::CloseWindow() {
  // DestroyWindow sends WM_DESTROY and WM_NCDESTROY before it returns, which post the quit message
  // and clear window_; a second call, or the destructor after it, then does nothing.
  if (window_ != nullptr) DestroyWindow(window_);
}

void FormWindow::RequestClose() {
  if (form_.CloseRequested()) CloseWindow();
}

void FormWindow::Command(FormControl control, WORD notification) {
  const HWND source = Control(control);
  switch (control) {
    case FormControl::kInputName:
      // Paste changes the box without setting showing_, so a pasted name arrives here as an edit
      // by the user.
      if (notification == EN_CHANGE && !showing_) form_.InputEdited(Utf8Text(WindowText(source)));
      break;
    case FormControl::kOutputName:
      if (notification == EN_CHANGE && !showing_) form_.OutputEdited(Utf8Text(WindowText(source)));
      break;
    case FormControl::kZone:
    case FormControl::kDatum:
    case FormControl::kEncoding: {
      if (notification != CBN_SELCHANGE) break;
      const auto index = static_cast<int>(SendMessageW(source, CB_GETCURSEL, 0, 0));
      if (control == FormControl::kZone) form_.ZoneChosen(index);
      if (control == FormControl::kDatum) form_.DatumChosen(index);
      if (control == FormControl::kEncoding) form_.EncodingChosen(index);
      break;
    }
    case FormControl::kBrowseInput:
      if (notification == BN_CLICKED) form_.BrowseInput();
      break;
    case FormControl::kBrowseOutput:
      if (notification == BN_CLICKED) form_.BrowseOutput();
      break;
    case FormControl::kConvert:
      if (notification == BN_CLICKED) form_.Convert();
      break;
    case FormControl::kExit:
      if (notification == BN_CLICKED) RequestClose();
      break;
    case FormControl::kStop:
      if (notification == BN_CLICKED) form_.Stop();
      break;
    case FormControl::kInputLabel:
    case FormControl::kOutputLabel:
    case FormControl::kLog:
    case FormControl::kZoneLabel:
    case FormControl::kEncodingLabel:
      break;
  }
}

// Joins the text before the selection, the clipboard's text and the text after the selection, and
// cleans the whole. The caret belongs after the pasted part, so the text up to there is cleaned
// once more by itself and its length taken. With "bc" selected in "abcd", pasting X gives "aXd"
// and the caret at 2, if cleaning changes nothing.
void FormWindow::Paste(HWND box) {
  const std::wstring pasted = ClipboardText(window_);
  const std::wstring text = WindowText(box);
  DWORD start = 0, end = 0;
  SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  start = std::min<DWORD>(start, static_cast<DWORD>(text.size()));
  end = std::clamp<DWORD>(end, start, static_cast<DWORD>(text.size()));
  const std::string up_to_caret = Utf8Text(text.substr(0, start)) + Utf8Text(pasted);
  const std::wstring tidy = WideText(CleanPastedName(up_to_caret + Utf8Text(text.substr(end))));
  const auto caret = std::min(WideText(CleanPastedName(up_to_caret)).size(), tidy.size());
  SetWindowTextW(box, tidy.c_str());
  SendMessageW(box, EM_SETSEL, caret, static_cast<LPARAM>(caret));
}

LRESULT CALLBACK FormWindow::WindowProcedure(HWND window, UINT message, WPARAM word, LPARAM value) {
  if (message == WM_NCCREATE) {
    // The pointer is the one the constructor passed to CreateWindowExW. Messages sent before this
    // one, such as WM_GETMINMAXINFO, find no object and get the default handling.
    auto* self = static_cast<FormWindow*>(reinterpret_cast<CREATESTRUCTW*>(value)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<FormWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // The last message a window gets. Clearing both links here keeps the object from using a dead
  // handle and sends this message to DefWindowProcW.
  if (message == WM_NCDESTROY && self != nullptr) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
    self = nullptr;
  }
  if (self == nullptr) return DefWindowProcW(window, message, word, value);
  return self->Handle(message, word, value);
}

LRESULT FormWindow::Handle(UINT message, WPARAM word, LPARAM value) {
  switch (message) {
    case WM_COMMAND: {
      const int control = LOWORD(word) - kFirstControlId;
      // A control's message carries its handle in value, where menus and accelerators have zero.
      // Ids past kStop's are ignored, so a control placed after it in the enum would get no
      // answer.
      if (value != 0 && control >= 0 && control <= static_cast<int>(FormControl::kStop)) {
        Command(static_cast<FormControl>(control), HIWORD(word));
      }
      return 0;
    }
    case WM_ACTIVATE:
      // The control that had the focus gets it back: the input box at first.
      if (LOWORD(word) != WA_INACTIVE) {
        SetFocus(last_focus_ != nullptr ? last_focus_ : Control(FormControl::kInputName));
      } else if (const HWND focus = GetFocus(); IsChild(window_, focus)) {
        last_focus_ = focus;
      }
      // DefWindowProcW would move the focus to the window itself, so it is not called.
      return 0;
    case WM_SETCURSOR:
      // Only the client area counts, so the borders keep their sizing pointers. Controls ask their
      // parent first, and TRUE stops them from setting a pointer of their own.
      if (busy_ && LOWORD(value) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, IDC_APPSTARTING));
        return TRUE;
      }
      break;
    case WM_DROPFILES:
      form_.TakeInputFiles(DroppedFiles(reinterpret_cast<HDROP>(word)));
      return 0;
    case WM_SIZE:
      UpdateScrollRange();
      LayOutControls();
      return 0;
    case WM_HSCROLL:
      Scroll(SB_HORZ, LOWORD(word));
      return 0;
    case WM_VSCROLL:
      Scroll(SB_VERT, LOWORD(word));
      return 0;
    case WM_DPICHANGED: {
      // Set before the window is resized, because the WM_SIZE this causes already lays the
      // controls out by it.
      dpi_ = LOWORD(word);
      const auto* suggested = reinterpret_cast<const RECT*>(value);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      FitToDpi();
      return 0;
    }
    case WM_ENDSESSION:
      // The session ends with this program: a run's temporaries go first.
      if (word != FALSE && ConversionRunning()) {
        RemoveListedFiles();
        // Ends at once, so that the run cannot go on after its files were removed. FALSE in word
        // would mean that the session continues after all.
        ExitProcess(1);
      }
      return 0;
    case WM_CLOSE:
      // DefWindowProcW would destroy the window unasked; here the form decides first.
      RequestClose();
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, word, value);
}

LRESULT CALLBACK FormWindow::ControlProcedure(HWND control, UINT message, WPARAM word, LPARAM value,
                                              UINT_PTR, DWORD_PTR window) {
  return reinterpret_cast<FormWindow*>(window)->HandleControl(control, message, word, value);
}

LRESULT FormWindow::HandleControl(HWND control, UINT message, WPARAM word, LPARAM value) {
  switch (message) {
    case WM_PASTE:
      if (control == Control(FormControl::kLog)) break;
      Paste(control);
      return 0;
    case WM_GETDLGCODE: {
      // Tab leaves the log, as it leaves every other control.
      LRESULT code = DefSubclassProc(control, message, word, value);
      const auto* key = reinterpret_cast<const MSG*>(value);
      if (key != nullptr && key->message == WM_KEYDOWN && key->wParam == VK_TAB) {
        // Cleared for Tab alone: for other keys, such as Enter, the box's own answer stands.
        code &= ~(DLGC_WANTTAB | DLGC_WANTALLKEYS);
      }
      return code;
    }
    case WM_NCDESTROY:
      RemoveWindowSubclass(control, &ControlProcedure, 0);
      break;
    default:
      break;
  }
  return DefSubclassProc(control, message, word, value);
}

}  // namespace vastrel
