// vastrel: the window.
#include <QApplication>
#include <QIcon>
#include <clocale>

#include "ui/rSima.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // shapelib writes numbers with printf: they must keep "." whatever the
  // user's locale. The user's decimal separator is read per conversion.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName(QStringLiteral("Vastrel"));
  QIcon icon;
  for (int size : {16, 32, 48, 96}) icon.addFile(QStringLiteral(":/icon/vastrel-%1.png").arg(size));
  QApplication::setWindowIcon(icon);

  vastrel::TVastrelF VastrelF;
  VastrelF.show();
  return application.exec();
}
