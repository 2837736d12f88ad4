// vastrel [FILE...]: the window.
#include <QApplication>
#include <QIcon>
#include <QTranslator>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "engine/conversion_run.h"
#include "engine/files/interrupt_cleanup.h"
#include "engine/messages.h"
#include "ui/core/settings_location.h"
#include "ui/qt/command_line.h"
#include "ui/qt/qt_dialogs.h"
#include "ui/qt/qt_settings_folder.h"
#include "ui/qt/rSima.h"

namespace {

// False when Qt would try a window system that the environment names none
// of: Qt then aborts with an advice to reinstall. Another platform
// (offscreen, vnc, ...) chosen by QT_QPA_PLATFORM or -platform needs none.
bool DisplayNamed(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) {
      return true;
    }
  }
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform != nullptr && *platform != '\0' && std::strstr(platform, "xcb") == nullptr &&
      std::strstr(platform, "wayland") == nullptr) {
    return true;
  }
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (!DisplayNamed(argc, argv)) {
    std::cerr << "vastrel: " << vastrel::MessageText(vastrel::Message::kNoDisplay) << '\n';
    return 1;
  }
  // Qt's threads start with the interrupting signals held back, so that
  // SIGTERM and SIGHUP (a logout) reach the window's own thread, which
  // converts: there they remove a run's temporaries as on the command line
  // (interrupt_cleanup.h).
  std::optional<vastrel::InterruptHold> qt_threads_hold(std::in_place);
  QApplication application(argc, argv);
  qt_threads_hold.reset();
  vastrel::InstallInterruptCleanup();
  // At a logout, the session manager (X11's, where the desktop has one)
  // asks the program first; then the display goes, and Qt ends a program
  // that loses its display with exit(1), which no handler sees, leaving a
  // run's temporaries behind. A run under way is ended here as SIGTERM would
  // end it now. The request comes through the event pump, which a run calls
  // only before its commit record: the temporaries go and the program ends.
  // Were the commit under way, the signal would wait for the set to be in
  // place (replacement_set.h).
  QObject::connect(&application, &QGuiApplication::commitDataRequest, [] {
    if (vastrel::ConversionRunning()) std::raise(SIGTERM);
  });
  // Qt takes the user's locale. The engine reads and writes numbers alike in
  // every locale; the numeric locale goes back to "C" so that nothing else
  // the program calls meets a decimal comma.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName(QStringLiteral("Vastrel"));
  QApplication::setApplicationVersion(QStringLiteral(VASTREL_VERSION));
  // Ties the window to its menu entry, vastrel.desktop, and so to its icon.
  QApplication::setDesktopFileName(QStringLiteral("vastrel"));
  QIcon icon;
  for (int size : {16, 32, 48, 96}) icon.addFile(QStringLiteral(":/icon/vastrel-%1.png").arg(size));
  QApplication::setWindowIcon(icon);
  // The arguments as bytes: a file's name need not be UTF-8.
  const std::vector<std::string> input_files =
      vastrel::InputFileArguments(std::vector<std::string>(argv, argv + argc));
  const vastrel::TemporaryQtSettings qt_settings;
  QTranslator qt_japanese;
  (void)vastrel::InstallQtJapanese(qt_japanese);  // without it, Qt's own texts stay English

  vastrel::QtFormDialogs dialogs;
  vastrel::TVastrelF VastrelF([] { return vastrel::SettingsFilePath(); }, dialogs);
  dialogs.SetParent(&VastrelF);
  if (!input_files.empty()) VastrelF.TakeInputFiles(input_files);
  VastrelF.show();
  return application.exec();
}
