// bench_window_convert INPUT OUTPUT [GAPS [TIMES [MAP]]]: one conversion
// through the window, as a click on "変　換" runs it (with the event pump after
// every line), on the offscreen platform unless another is asked for. A 1 ms
// timer runs alongside, as a stand-in for the user's clicks; with GAPS, the
// longest gap between two of its firings during the run is appended to that
// file, in milliseconds; with TIMES, the time from the click to the end of
// the run, without the program's start, in seconds. With MAP, one line of
// the map's figures: the time from the run's end (its log's last line) to
// the map's first picture painted, the median of 21 repaints after a pan or
// a wheel's zoom, in milliseconds, and the process's peak resident memory
// once the first picture is painted and its resident memory then, in MiB.
// Exits 1 on an error.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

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

// A figure of /proc/self/status ("VmHWM", "VmRSS"), in MiB.
double StatusMib(std::string_view key) {
  std::ifstream status("/proc/self/status");
  std::string name;
  double kib = 0;
  while (status >> name) {
    if (name.size() == key.size() + 1 && name.starts_with(key)) {
      status >> kib;
      break;
    }
    status.ignore(1 << 16, '\n');
  }
  return kib / 1024;
}

// The map's repaint after each of 21 moves, alternately a pan and a wheel's
// notch in or out: the median, in milliseconds.
double MedianRepaintMs(vastrel::MapWidget& map) {
  std::vector<double> times;
  for (int round = 0; round < 21; ++round) {
    const double sign = round % 4 < 2 ? 1 : -1;
    if (round % 2 == 0) {
      QWheelEvent wheel(QPointF(map.width() / 3.0, map.height() / 2.0), map.mapToGlobal(QPointF()),
                        QPoint(), QPoint(0, static_cast<int>(120 * sign)), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(&map, &wheel);
    } else {
      map.setFocus();
      QKeyEvent key(QEvent::KeyPress, sign > 0 ? Qt::Key_Left : Qt::Key_Right, Qt::NoModifier);
      QApplication::sendEvent(&map, &key);
    }
    QElapsedTimer repaint;
    repaint.start();
    map.repaint();
    times.push_back(static_cast<double>(repaint.nsecsElapsed()) / 1e6);
  }
  std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  if (argc < 3 || argc > 6) {
    std::fprintf(stderr, "usage: bench_window_convert INPUT OUTPUT [GAPS [TIMES [MAP]]]\n");
    return 2;
  }
  ReportingDialogs dialogs;
  vastrel::TVastrelF window([] { return vastrel::SettingsFilePath(); }, dialogs);
  window.show();
  window.eInName->setText(QString::fromLocal8Bit(argv[1]));
  window.eOutName->setText(QString::fromLocal8Bit(argv[2]));
  GapProbe probe;
  QElapsedTimer run;
  // The run's last log line, "終了", is appended once its files are in place.
  qint64 run_end_ns = -1;
  QObject::connect(window.Memo1, &QPlainTextEdit::textChanged, [&] {
    if (window.Memo1->document()->lastBlock().text() == QStringLiteral("終了")) {
      run_end_ns = run.nsecsElapsed();
    }
  });
  run.start();
  window.Button3->click();
  const double run_seconds = static_cast<double>(run.nsecsElapsed()) / 1e9;
  window.mapView->repaint();
  const double first_picture_ms = static_cast<double>(run.nsecsElapsed() - run_end_ns) / 1e6;
  const double peak_mib = StatusMib("VmHWM"), resident_mib = StatusMib("VmRSS");
  const double repaint_ms = MedianRepaintMs(*window.mapView);
  const std::string figures[] = {std::to_string(probe.LongestGapMs()), std::to_string(run_seconds),
                                 std::to_string(first_picture_ms) + ' ' +
                                     std::to_string(repaint_ms) + ' ' + std::to_string(peak_mib) +
                                     ' ' + std::to_string(resident_mib)};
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
