// bench_window_convert INPUT OUTPUT: one conversion through the window, as a
// click on "変　換" runs it (with the event pump after every line), on the
// offscreen platform unless another is asked for. Exits 1 on an error.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <clocale>
#include <cstdio>

#include "ui/rSima.h"
#include "ui/settings_location.h"

namespace {

// Takes the place of the message boxes, which would wait for a click.
class ReportingAnswerer final : public vastrel::Answerer {
 public:
  std::optional<QString> ChooseFileToOpen(QWidget*, const QString&, const QString&) override {
    return {};
  }
  std::optional<QString> ChooseFileToSave(QWidget*, const QString&) override { return {}; }
  void ShowNotice(const QString&) override {}
  void ShowError(const QString& text) override {
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    failed = true;
  }
  bool failed = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_window_convert INPUT OUTPUT\n");
    return 2;
  }
  ReportingAnswerer answerer;
  vastrel::ScopedAnswerer scoped(answerer);
  vastrel::TVastrelF window([] { return vastrel::SettingsFilePath(); });
  window.show();
  window.eInName->setText(QString::fromLocal8Bit(argv[1]));
  window.eOutName->setText(QString::fromLocal8Bit(argv[2]));
  window.Button3->click();
  return answerer.failed ? 1 : 0;
}
