// vastrel [FILE]: the window.
#include <QApplication>
#include <QIcon>
#include <QTranslator>
#include <clocale>
#include <string>
#include <vector>

#include "ui/command_line.h"
#include "ui/qt_settings_folder.h"
#include "ui/rSima.h"
#include "ui/settings_location.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // shapelib writes numbers with printf: they must keep "." whatever the
  // user's locale. The user's decimal separator is read per conversion.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName(QStringLiteral("Vastrel"));
  QApplication::setApplicationVersion(QStringLiteral(VASTREL_VERSION));
  // Ties the window to its menu entry, vastrel.desktop, and so to its icon.
  QApplication::setDesktopFileName(QStringLiteral("vastrel"));
  QIcon icon;
  for (int size : {16, 32, 48, 96}) icon.addFile(QStringLiteral(":/icon/vastrel-%1.png").arg(size));
  QApplication::setWindowIcon(icon);
  // The arguments as bytes: a file's name need not be UTF-8.
  const std::optional<std::string> input_file =
      vastrel::InputFileArgument(std::vector<std::string>(argv, argv + argc));
  const vastrel::TemporaryQtSettings qt_settings;
  QTranslator qt_japanese;
  vastrel::InstallQtJapanese(qt_japanese);

  vastrel::TVastrelF VastrelF([] { return vastrel::SettingsFilePath(); });
  if (input_file) VastrelF.TakeInputFile(*input_file);
  VastrelF.show();
  return application.exec();
}
