// window_driver: drives a running vastrel.exe from outside, as a user
// would, for scripts/windows-window-check and scripts/screenshot --windows
// (under wine on a virtual display). The window is the one of the class
// TVastrelF; a box is a message box it owns. Texts are printed as UTF-8, a
// box's text on one line with its line ends as "\n".
//
//   window_driver press click|keys
//     presses 変　換, with BM_CLICK, or from the input box, which must have
//     the focus, with Tab, Tab and Space; waits for the box that follows
//     and prints its text.
//   window_driver answer ok|yes|escape
//     answers the window's box with OK, with はい, or with Escape, and waits
//     for its end; after はい, waits for the next box and prints its text.
//   window_driver log
//     prints the log's lines.
//   window_driver exit
//     presses 終　了.
//
// Every wait has a time limit: past it the driver says what it waited for
// and exits with 1. Exit status 2 is a wrong command line.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>

#include "ui/win32/wide_text.h"

namespace {

using namespace std::chrono_literals;
using vastrel::Utf8Text;

constexpr auto kWindowLimit = 60s;  // a fresh wine prefix starts slowly
constexpr auto kBoxLimit = 60s;
constexpr auto kStep = 50ms;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "window_driver: %s\n", what.c_str());
  std::exit(1);
}

// Waits for `found` to give a window, within `limit`.
template <typename Finder>
HWND WaitFor(const std::string& what, std::chrono::seconds limit, Finder found) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (const HWND window = found()) return window;
    if (std::chrono::steady_clock::now() > deadline) Fail("no " + what + " within the time limit");
    std::this_thread::sleep_for(kStep);
  }
}

void WaitUntil(const std::string& what, std::chrono::seconds limit, auto condition) {
  WaitFor(what, limit, [&] { return condition() ? GetDesktopWindow() : nullptr; });
}

std::wstring TextOf(HWND window) {
  wchar_t text[32768];
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text),
                           SMTO_ABORTIFHUNG, 10000, &length)) {
    Fail("a control gave no text");
  }
  return std::wstring(text, length);
}

HWND Button(HWND parent, const wchar_t* caption) {
  const HWND button = FindWindowExW(parent, nullptr, L"Button", caption);
  if (button == nullptr) Fail("no button " + Utf8Text(caption));
  return button;
}

HWND MainWindow() {
  return WaitFor("window of the class TVastrelF", kWindowLimit, [] {
    const HWND window = FindWindowW(L"TVastrelF", nullptr);
    return window != nullptr && IsWindowVisible(window) ? window : nullptr;
  });
}

// The box (a dialog) that the window shows, if any.
HWND BoxOf(HWND window) {
  HWND box = nullptr;
  while ((box = FindWindowExW(nullptr, box, L"#32770", nullptr)) != nullptr) {
    if (GetWindow(box, GW_OWNER) == window && IsWindowVisible(box)) return box;
  }
  return nullptr;
}

// The box's message: the text of its static control that holds one.
std::string MessageOf(HWND box) {
  for (HWND label = nullptr; (label = FindWindowExW(box, label, L"Static", nullptr));) {
    const std::wstring text = TextOf(label);
    if (!text.empty()) return Utf8Text(text);
  }
  return "";
}

HWND InputBox(HWND window) { return FindWindowExW(window, nullptr, L"Edit", nullptr); }

HWND LogBox(HWND window) {
  for (HWND box = nullptr; (box = FindWindowExW(window, box, L"Edit", nullptr));) {
    if ((GetWindowLongW(box, GWL_STYLE) & ES_MULTILINE) != 0) return box;
  }
  Fail("no log box");
}

HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
  return info.hwndFocus;
}

void PressKey(WORD key) {
  INPUT inputs[2]{};
  for (INPUT& input : inputs) {
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
  }
  inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, inputs, sizeof(INPUT));
}

std::string Escaped(std::string text) {
  for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2) {
    text.replace(at, 1, "\\n");
  }
  return text;
}

void PressConvert(HWND window, std::string_view how) {
  const HWND convert = Button(window, L"変\u3000換");
  if (how == "click") {
    // Posted: the click's handler runs the conversion and its boxes.
    PostMessageW(convert, BM_CLICK, 0, 0);
    return;
  }
  const HWND input = InputBox(window);
  SetForegroundWindow(window);
  WaitUntil("focus in the input box", kWindowLimit, [&] { return FocusOf(window) == input; });
  PressKey(VK_TAB);
  const HWND browse = Button(window, L"参\u3000照");
  WaitUntil("focus on the input's 参　照", kBoxLimit, [&] { return FocusOf(window) == browse; });
  PressKey(VK_TAB);
  WaitUntil("focus on 変　換", kBoxLimit, [&] { return FocusOf(window) == convert; });
  PressKey(VK_SPACE);
}

HWND NextBox(HWND window, const std::string& after) {
  const HWND box = WaitFor("box " + after, kBoxLimit, [&] { return BoxOf(window); });
  std::printf("%s\n", Escaped(MessageOf(box)).c_str());
  return box;
}

void Answer(HWND window, std::string_view answer) {
  const HWND box = BoxOf(window);
  if (box == nullptr) Fail("no box to answer");
  if (answer == "escape") {
    SetForegroundWindow(box);
    PressKey(VK_ESCAPE);
  } else {
    PostMessageW(GetDlgItem(box, answer == "yes" ? IDYES : IDOK), BM_CLICK, 0, 0);
  }
  WaitUntil("the box's end", kBoxLimit, [&] { return !IsWindow(box); });
  if (answer == "yes") NextBox(window, "after はい");
}

void PrintLog(HWND window) {
  std::string log = Utf8Text(TextOf(LogBox(window)));
  for (size_t at = 0; (at = log.find('\r', at)) != std::string::npos;) log.erase(at, 1);
  std::printf("%s\n", log.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  _setmode(_fileno(stdout), _O_BINARY);  // UTF-8 and "\n" as they are
  const std::string_view command = argc > 1 ? argv[1] : "";
  const std::string_view how = argc == 3 ? argv[2] : "";
  if (command == "press" && (how == "click" || how == "keys")) {
    const HWND window = MainWindow();
    PressConvert(window, how);
    NextBox(window, "after 変　換");
  } else if (command == "answer" && (how == "ok" || how == "yes" || how == "escape")) {
    Answer(MainWindow(), how);
  } else if (command == "log" && argc == 2) {
    PrintLog(MainWindow());
  } else if (command == "exit" && argc == 2) {
    PostMessageW(Button(MainWindow(), L"終\u3000了"), BM_CLICK, 0, 0);
  } else {
    std::fputs(
        "usage: window_driver press click|keys\n"
        "       window_driver answer ok|yes|escape\n"
        "       window_driver log\n"
        "       window_driver exit\n",
        stderr);
    return 2;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
