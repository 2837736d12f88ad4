// The window under a stream of user actions that arrive, through the event
// pump, all along a conversion of a large file: the run must go on alone
// and write what an undisturbed run writes.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/conversion_run.h"
#include "engine/shapefile_output.h"
#include "testing/test_support.h"
#include "tests/ui/fake_clock.h"
#include "ui/core/settings_file.h"
#include "ui/qt/rSima.h"

namespace vastrel {
namespace {

using testing::TempFolder;

// Cancels every dialog and records every box shown.
class CancellingDialogs final : public FormDialogs {
 public:
  std::vector<std::string> ChooseFilesToOpen(const std::string&, const std::string&,
                                             const std::string&) override {
    ++dialogs;
    return {};
  }
  std::optional<std::string> ChooseFileToSave(const std::string&, const std::string&) override {
    ++dialogs;
    return {};
  }
  void ShowNotice(const std::string& text) override { notices.push_back(text); }
  void ShowError(const std::string& text) override { errors.push_back(text); }
  bool Ask(const std::string& question) override {
    questions.push_back(question);
    return false;
  }

  int dialogs = 0;
  std::vector<std::string> notices, errors, questions;
};

class StressTest : public ::testing::Test {
 protected:
  TempFolder folder_;
  const std::string settings_ = folder_.Path("vastrel.ini");
  CancellingDialogs dialogs_;
};

// 50,000 points and a lot of four to eight vertices after every 25th,
// closed and open by turns.
std::string LargeSurvey() {
  std::string survey;
  for (int n = 1; n <= 50'000; ++n) {
    survey += "A01," + std::to_string(n) + ",P" + std::to_string(n) + "," +
              std::to_string(n % 1000) + ".125," + std::to_string(n / 7) + ".5,2.25\r\n";
    if (n % 25 != 0) continue;
    survey += "D00," + std::to_string(n / 25) + ",L," + (n % 50 == 0 ? "1" : "2") + "\r\n";
    for (int v = 0; v < 4 + n % 5; ++v) survey += "B01," + std::to_string(n - v * 3) + "\r\n";
    survey += "D99\r\n";
  }
  return survey;
}

TEST_F(StressTest, ActionsAllAlongARunLeaveItAlone) {
  const std::string survey = LargeSurvey();
  const std::string input = folder_.Path("site.sim");
  const std::string output = folder_.Path("run/out.shp");
  std::filesystem::create_directory(folder_.Path("run"));
  testing::WriteBytes(input, survey);

  // A clock that moves a whole pump interval per reading: the window handles
  // its events every kCallsPerClockRead lines, however fast the machine.
  testing::FakeClock clock(QtEventPump::kInterval);
  TVastrelF window([this] { return settings_; }, dialogs_, clock);
  window.show();
  window.eInName->setText(QString::fromStdString(input));
  window.eOutName->setText(QString::fromStdString(output));

  // The timer fires on every turn of the pump; every 20th firing acts, in
  // turn: a click on 変換, an edit of each box, each browse dialog, which
  // is cancelled. After 20 actions in the second pass, a click on 終了.
  constexpr int kFiringsPerAction = 20;
  constexpr int kSecondPassActions = 20;
  QTimer actions;
  actions.setInterval(0);
  int firings = 0;
  int first_pass_actions = 0;
  int second_pass_actions = 0;
  int browses = 0;
  bool all_during_run = true;
  bool close_requested = false;
  QString last_in_edit, last_out_edit;
  QObject::connect(&actions, &QTimer::timeout, &window, [&] {
    if (++firings % kFiringsPerAction != 0) return;
    all_during_run = all_during_run && ConversionRunning();
    // The first pass ends with the points' layer complete: its index (under
    // a temporary name) starts with its header, the file code 9994, which is
    // written last.
    bool second_pass = false;
    for (const std::string& name : testing::ListFiles(folder_.Path("run"))) {
      if (!name.starts_with("out_sym.shx.vastrel-")) continue;
      std::ifstream index(folder_.Path("run/" + name), std::ios::binary);  // gone at the commit
      char code[4] = {};
      second_pass = second_pass || (index.read(code, 4) && code[2] == 0x27 && code[3] == 0x0A);
    }
    if (second_pass && second_pass_actions == kSecondPassActions) {
      actions.stop();
      close_requested = true;
      window.Button4->click();  // waits for the run
      EXPECT_TRUE(window.isVisible());
      return;
    }
    const int action = first_pass_actions + second_pass_actions;
    ++(second_pass ? second_pass_actions : first_pass_actions);
    switch (action % 5) {
      case 0:
        window.Button3->click();
        break;
      case 1:
        last_in_edit = QStringLiteral("/edited/in-%1.sim").arg(action);
        window.eInName->setText(last_in_edit);
        break;
      case 2:
        last_out_edit = QStringLiteral("/edited/out-%1.shp").arg(action);
        window.eOutName->selectAll();
        window.eOutName->insert(last_out_edit);  // as the user types it
        break;
      case 3:
        ++browses;
        window.Button1->click();
        break;
      case 4:
        ++browses;
        window.Button2->click();
        break;
    }
  });
  actions.start();
  window.Button3->click();

  EXPECT_TRUE(close_requested);
  EXPECT_TRUE(all_during_run);
  EXPECT_GE(first_pass_actions, 10);
  EXPECT_EQ(dialogs_.dialogs, browses);
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(dialogs_.notices.empty());
  EXPECT_TRUE(dialogs_.errors.empty());
  EXPECT_TRUE(dialogs_.questions.empty());
  EXPECT_EQ(window.Memo1->toPlainText().split(QLatin1Char('\n')),
            QStringList({"開始", QStringLiteral("開始: ") + QString::fromStdString(input),
                         QStringLiteral("出力: ") + QString::fromStdString(output),
                         "座標系: なし (.prj なし)", "変換の終了を待っています…", "画地面数:1000",
                         "画地線数:1000", "座標データ数:50000", "終了"}));
  EXPECT_EQ(window.eInName->text(), last_in_edit);
  EXPECT_EQ(window.eOutName->text(), last_out_edit);
  EXPECT_EQ(LoadSettings(settings_).input, input);
  EXPECT_EQ(LoadSettings(settings_).output, output);

  // The same input, converted without a window.
  std::filesystem::create_directory(folder_.Path("quiet"));
  testing::RecordingLog log;
  NoEventPump pump;
  testing::RecordingWarnings warnings;
  RunConversion(input, ShapefileOutput(folder_.Path("quiet/out.shp")), {log, warnings, pump});
  const std::vector<std::string> files = testing::ListFiles(folder_.Path("run"));
  EXPECT_EQ(files, testing::ListFiles(folder_.Path("quiet")));
  EXPECT_EQ(files, testing::OutputFileNames("out"));
  for (const std::string& name : files) {
    EXPECT_TRUE(testing::ReadBytes(folder_.Path("run/" + name)) ==
                testing::ReadBytes(folder_.Path("quiet/" + name)))
        << name << " differs";
  }
}

}  // namespace
}  // namespace vastrel
