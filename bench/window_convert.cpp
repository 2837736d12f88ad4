// bench_window_convert INPUT OUTPUT [GAPS [TIMES]]: one conversion through
// the window, as a click on "変　換" runs it (with the event pump after every
// line), on the offscreen platform unless another is asked for. A 1 ms timer
// runs alongside, as a stand-in for the user's clicks; with GAPS, the longest
// gap between two of its firings during the run is appended to that file, in
// milliseconds; with TIMES, the time from the click to the end of the run,
// without the program's start, in seconds. Exits 1 on an error.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <fstream>

#include "engine/conversion_run.h"
#include "ui/core/settings_location.h"
#include "ui/qt/rSima.h"

namespace {

// Takes the place of the message boxes, which would wait for a click.
class ReportingDialogs final : public vastrel::FormDialogs {
 public:
  std::vector<std::string> ChooseFilesToOpen(const std::string&, const std::string&,
                                             const std::string&) override {
    return {};
  }
  std::optional<std::string> ChooseFileToSave(const std::string&, const std::string&) override {
    return {};
  }
  void ShowNotice(const std::string&) override {}
  // Layers of an earlier run are replaced, as the command line replaces them.
  bool Ask(const std::string&) override { return true; }
  void ShowError(const std::string& text) override {
    std::fprintf(stderr, "%s\n", text.c_str());
    failed = true;
  }
  bool failed = false;
};

// The longest time between two firings of a timer while a run is under way.
class GapProbe {
 public:
  GapProbe() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Fired(); });
    clock_.start();
    timer_.start();
  }
  double LongestGapMs() const { return static_cast<double>(longest_ns_) / 1e6; }

 private:
  void Fired() {
    if (!vastrel::ConversionRunning()) return;
    const qint64 now = clock_.nsecsElapsed();
    if (last_ns_ >= 0) longest_ns_ = std::max(longest_ns_, now - last_ns_);
    last_ns_ = now;
  }

  QTimer timer_;
  QElapsedTimer clock_;
  qint64 last_ns_ = -1;
  qint64 longest_ns_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  if (argc < 3 || argc > 5) {
    std::fprintf(stderr, "usage: bench_window_convert INPUT OUTPUT [GAPS [TIMES]]\n");
    return 2;
  }
  ReportingDialogs dialogs;
  vastrel::TVastrelF window([] { return vastrel::SettingsFilePath(); }, dialogs);
  window.show();
  window.eInName->setText(QString::fromLocal8Bit(argv[1]));
  window.eOutName->setText(QString::fromLocal8Bit(argv[2]));
  GapProbe probe;
  QElapsedTimer run;
  run.start();
  window.Button3->click();
  const double run_seconds = static_cast<double>(run.nsecsElapsed()) / 1e9;
  const double figures[] = {probe.LongestGapMs(), run_seconds};
  for (int i = 3; i < argc; ++i) {
    std::ofstream out(argv[i], std::ios::app);
    out << figures[i - 3] << '\n';
    if (!out.flush()) {
      std::fprintf(stderr, "bench_window_convert: cannot write %s\n", argv[i]);
      return 1;
    }
  }
  return dialogs.failed ? 1 : 0;
}
