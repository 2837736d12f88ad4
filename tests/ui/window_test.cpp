// The Qt window as its user meets it, on the offscreen platform: its
// controls, keys, drops, boxes, cursor and dialogs, each forwarded to the
// window core, whose rules tests/core/form_test.cpp tests.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QTranslator>
#include <QUrl>
#include <QWheelEvent>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "engine/conversion_run.h"
#include "testing/test_support.h"
#include "ui/core/settings_file.h"
#include "ui/qt/command_line.h"
#include "ui/qt/qt_dialogs.h"
#include "ui/qt/rSima.h"

namespace vastrel {
namespace {

using testing::TempFolder;

// Answers the form's dialogs from a queue and records every box shown, the
// Qt window's way: whether the program's own cursor showed over it.
class FakeDialogs final : public FormDialogs {
 public:
  std::vector<std::string> ChooseFilesToOpen(const std::string& title,
                                             const std::string& last_choice,
                                             const std::string& start_folder) override {
    open_titles.push_back(QString::fromStdString(title));
    last_choices.push_back(last_choice);
    open_start_folders.push_back(start_folder);
    const std::optional<std::string> next = Next();
    if (!next) return {};
    return {*next};
  }
  std::optional<std::string> ChooseFileToSave(const std::string& last_choice,
                                              const std::string& start_folder) override {
    last_choices.push_back(last_choice);
    save_start_folders.push_back(start_folder);
    return Next();
  }
  void ShowNotice(const std::string& text) override {
    notices.push_back(QString::fromStdString(text));
    busy_at_boxes.push_back(QGuiApplication::overrideCursor() != nullptr);
  }
  void ShowError(const std::string& text) override {
    errors.push_back(QString::fromStdString(text));
    busy_at_boxes.push_back(QGuiApplication::overrideCursor() != nullptr);
  }
  // A question nobody expected fails the test and is declined.
  bool Ask(const std::string& question) override {
    questions.push_back(QString::fromStdString(question));
    if (replies.empty()) {
      ADD_FAILURE() << "unexpected question: " << question;
      return false;
    }
    const bool reply = replies.front();
    replies.pop_front();
    return reply;
  }

  // An empty optional cancels its dialog, and so does running out of answers. A test may therefore
  // leave a final cancel unqueued, unlike a question, which fails the test without a reply.
  std::deque<std::optional<std::string>> answers;
  std::deque<bool> replies;  // to the questions
  QStringList open_titles, notices, errors, questions;
  std::vector<std::string> last_choices, open_start_folders, save_start_folders;
  QList<bool> busy_at_boxes;  // whether a cursor of the program's own showed over each box

 private:
  // Takes the front answer off the queue, or cancels when none is left.
  std::optional<std::string> Next() {
    if (answers.empty()) return {};
    std::optional<std::string> answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

class WindowTest : public ::testing::Test {
 protected:
  // The window's settings file, apart from the input and the outputs.
  std::function<std::string()> Settings() const {
    // The path is copied into the callable, so a window that keeps it does not depend on the
    // fixture's member.
    return [path = settings_] { return path; };
  }

  // The name is fixed, so a second call replaces the earlier input. OutputFiles leaves out exactly
  // this name; an input written under another name would be counted among the outputs.
  std::string WriteInput(std::string_view bytes) {
    const std::string path = folder_.Path("site.sim");
    testing::WriteBytes(path, bytes);
    return path;
  }
  // Splitting an empty log gives one empty string, not an empty list. On a new window element 0 is
  // the start line 開始, so a first run's own lines begin at index 1.
  QStringList LogLines(const TVastrelF& window) const {
    return window.Memo1->toPlainText().split(QLatin1Char('\n'));
  }
  std::vector<std::string> OutputFiles() const {
    return testing::ListFilesBesides(folder_.Root(), "site.sim");
  }

  TempFolder folder_;
  TempFolder settings_folder_;
  const std::string settings_ = settings_folder_.Path("vastrel.ini");
  FakeDialogs dialogs_;
};

TEST_F(WindowTest, FirstStartShowsEmptyNamesAndTheStartLine) {
  TVastrelF window(Settings(), dialogs_);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Vastrel変換"));
  EXPECT_EQ(window.eInName->text(), QString());
  EXPECT_EQ(window.eOutName->text(), QString());
  EXPECT_EQ(window.Memo1->toPlainText(), QStringLiteral("開始"));
  EXPECT_FALSE(std::filesystem::exists(settings_));
}

TEST_F(WindowTest, ControlsSitWhereTheyBelong) {
  TVastrelF window(Settings(), dialogs_);
  // The window opens 800 x 480 with its map; the offscreen platform's screen,
  // 800 x 800, is too narrow for it at (198, 139): it moves left as far as it
  // must.
  ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 800, 800));
  EXPECT_EQ(window.pos(), QPoint(0, 139));
  EXPECT_EQ(window.size(), QSize(800, 480));
  struct Place {
    QWidget* control;
    QRect geometry;
    const char* caption;
  };
  const Place places[] = {
      {window.Label1, {8, 16, 65, 12}, "入力ファイル"},
      {window.Label2, {8, 72, 65, 12}, "出力ファイル"},
      {window.eInName, {16, 32, 329, 20}, nullptr},
      {window.Button1, {296, 8, 49, 25}, "参\u3000照"},
      {window.Button3, {360, 8, 57, 33}, "変\u3000換"},
      {window.Button4, {360, 64, 57, 33}, "終\u3000了"},
      {window.eOutName, {16, 88, 329, 20}, nullptr},
      {window.Button2, {296, 64, 49, 25}, "参\u3000照"},
      {window.Memo1, {16, 120, 409, 145}, nullptr},
      {window.Label3, {16, 277, 41, 12}, "座標系"},
      {window.cbZone, {64, 273, 161, 20}, nullptr},
      {window.cbDatum, {232, 273, 113, 20}, nullptr},
      {window.Label4, {8, 305, 53, 12}, "文字コード"},
      {window.cbEncoding, {64, 301, 113, 20}, nullptr},
  };
  for (const Place& place : places) {
    EXPECT_EQ(place.control->geometry(), place.geometry)
        << place.control->metaObject()->className();
    if (auto* label = qobject_cast<QLabel*>(place.control)) {
      EXPECT_EQ(label->text(), QString::fromUtf8(place.caption));
    }
    if (auto* button = qobject_cast<QPushButton*>(place.control)) {
      EXPECT_EQ(button->text(), QString::fromUtf8(place.caption));
      EXPECT_FALSE(button->isDefault());
      EXPECT_FALSE(button->autoDefault());
    }
    EXPECT_EQ(place.control->font().pixelSize(), 12);
  }
  EXPECT_EQ(window.Label4->alignment(), Qt::AlignRight | Qt::AlignVCenter);
  EXPECT_EQ(window.Label3->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
  // The map takes the room right of the controls, its status line below it,
  // and grows with the window. Shown, the window fits its frame (the
  // offscreen platform's is 2 pixels wide) to the outer size: 796 x 476 inside.
  window.show();
  QApplication::processEvents();
  ASSERT_EQ(window.size(), QSize(796, 476));
  EXPECT_EQ(window.mapView->geometry(), QRect(433, 8, 355, 436));
  EXPECT_EQ(window.mapStatus->geometry(), QRect(433, 452, 355, 16));
  window.resize(1000, 700);
  QApplication::processEvents();
  EXPECT_EQ(window.mapView->geometry(), QRect(433, 8, 559, 660));
  // Made smaller than its controls and the map's least room, the window
  // scrolls; they keep their places, the map its 300 x 300.
  auto* scroller = window.findChild<QScrollArea*>();
  ASSERT_NE(scroller, nullptr);
  window.resize(300, 200);
  QApplication::processEvents();
  EXPECT_TRUE(scroller->horizontalScrollBar()->isVisible());
  EXPECT_TRUE(scroller->verticalScrollBar()->isVisible());
  EXPECT_EQ(window.Memo1->geometry(), QRect(16, 120, 409, 145));
  EXPECT_EQ(window.mapView->size(), QSize(300, 300));
  window.resize(800, 480);
  QApplication::processEvents();
  EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible());
  EXPECT_FALSE(scroller->verticalScrollBar()->isVisible());
}

TEST_F(WindowTest, FocusStartsInTheInputBoxAndTabWalksTheTenStops) {
  TVastrelF window(Settings(), dialogs_);
  window.show();
  window.activateWindow();
  QApplication::processEvents();
  EXPECT_EQ(window.focusWidget(), window.eInName);

  // The input box, its browse button, convert, exit, the output box, its
  // browse button, the log, the zone and its datum, the encoding; and round
  // again.
  const QWidget* stops[] = {window.eInName,  window.Button1,   window.Button3, window.Button4,
                            window.eOutName, window.Button2,   window.Memo1,   window.cbZone,
                            window.cbDatum,  window.cbEncoding};
  constexpr int kStops = std::size(stops);
  const auto press = [&](Qt::Key key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(window.focusWidget(), &event);
  };
  for (int step = 1; step <= kStops; ++step) {
    press(Qt::Key_Tab);
    EXPECT_EQ(window.focusWidget(), stops[step % kStops]) << "Tab " << step;
  }
  for (int step = 1; step <= kStops; ++step) {
    press(Qt::Key_Backtab);
    EXPECT_EQ(window.focusWidget(), stops[(kStops - step) % kStops]) << "Backtab " << step;
  }
}

// One local file is the input; several, or a folder, a batch into the
// first one's folder; anything else is refused.
TEST_F(WindowTest, DroppedLocalFilesAreTheInput) {
  TempFolder delivery;
  for (const char* name : {"b.SIM", "a.sim", "notes.txt"})
    testing::WriteBytes(delivery.Path(name), "");
  const QString folder = QString::fromStdString(delivery.Root().string());
  TVastrelF window(Settings(), dialogs_);
  window.show();
  struct Case {
    QList<QUrl> urls;
    QString input, output;  // empty: refused
  };
  const Case cases[] = {
      {{QUrl::fromLocalFile("/data.old/site")}, "/data.old/site", "/data.old/site.shp"},
      {{QUrl::fromLocalFile("/data/a.sim"), QUrl::fromLocalFile("/data/b.sim")},
       "/data/a.sim ほか 1 件",
       "/data"},
      {{QUrl::fromLocalFile(folder)}, folder + "/a.sim ほか 1 件", folder},
      {{QUrl::fromLocalFile("/data/a.sim"), QUrl("https://example.com/site.sim")}, "", ""},
  };
  // The background, and the text boxes, which would otherwise take the
  // file's name as text.
  QWidget* const targets[] = {&window, window.eInName, window.eOutName, window.Memo1->viewport()};
  for (const Case& c : cases) {
    const bool taken = !c.input.isEmpty();
    for (QWidget* target : targets) {
      window.eInName->setText(QStringLiteral("/before.sim"));
      window.eOutName->setText(QStringLiteral("/before.shp"));
      QMimeData data;
      data.setUrls(c.urls);
      data.setText(c.urls.front().toString());
      QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(target, &enter);
      EXPECT_EQ(enter.isAccepted(), taken) << c.urls.front().toString().toStdString();
      QDropEvent drop(QPointF(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(target, &drop);
      EXPECT_EQ(window.eInName->text(), taken ? c.input : "/before.sim");
      EXPECT_EQ(window.eOutName->text(), taken ? c.output : "/before.shp");
    }
  }
  EXPECT_EQ(window.Memo1->toPlainText(), QStringLiteral("開始"));
  EXPECT_TRUE(dialogs_.notices.isEmpty());  // a drop starts no run
  EXPECT_FALSE(std::filesystem::exists(settings_));
}

// What a user does to the boxes: typing, pasting over, emptying.
void Type(QLineEdit* box, const QString& text) {
  for (QChar character : text) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(character));
    QApplication::sendEvent(box, &key);
  }
}
// Selecting everything first makes the paste replace the old text in one edit, after which the
// cursor stands at the end. Goes through the application's clipboard, whose earlier content is
// lost.
void PasteOver(QLineEdit* box, const QString& text) {
  QGuiApplication::clipboard()->setText(text);
  box->selectAll();
  box->paste();
}
// Backspace on a full selection deletes it as a user's edit. Unlike clear(), this emits
// textEdited, so the window can tell that the user emptied the box.
void Empty(QLineEdit* box) {
  box->selectAll();
  QKeyEvent key(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
  QApplication::sendEvent(box, &key);
}

TEST_F(WindowTest, OutputFollowsTheInputUntilTheUserChoosesOne) {
  TVastrelF window(Settings(), dialogs_);
  struct Step {
    const char* what;
    std::function<void()> act;
    QString input, output;
  };
  const Step steps[] = {
      {"typed input", [&] { Type(window.eInName, "/a/site.sim"); }, "/a/site.sim", "/a/site.shp"},
      {"pasted input", [&] { PasteOver(window.eInName, "/b/next.SIM"); }, "/b/next.SIM",
       "/b/next.shp"},
      {"emptied input", [&] { Empty(window.eInName); }, "", ""},
      {"typed again", [&] { Type(window.eInName, "/c/x"); }, "/c/x", "/c/x.shp"},
      {"typed output", [&] { PasteOver(window.eOutName, "/mine/out.shp"); }, "/c/x",
       "/mine/out.shp"},
      {"input after a typed output", [&] { PasteOver(window.eInName, "/d/y.sim"); }, "/d/y.sim",
       "/mine/out.shp"},
      {"browsed output",
       [&] {
         dialogs_.answers = {"/saved/there"};
         window.Button2->click();
       },
       "/d/y.sim", "/saved/there"},
      {"input after a browsed output", [&] { Type(window.eInName, "z"); }, "/d/y.simz",
       "/saved/there"},
      // Emptied, the output follows at once, chosen so that typing replaces it.
      {"emptied output", [&] { Empty(window.eOutName); }, "/d/y.simz", "/d/y.shp"},
      {"typed over the followed output", [&] { Type(window.eOutName, "/m.shp"); }, "/d/y.simz",
       "/m.shp"},
      {"emptied again", [&] { Empty(window.eOutName); }, "/d/y.simz", "/d/y.shp"},
      {"input after an emptied output", [&] { PasteOver(window.eInName, "/e/w.sim"); }, "/e/w.sim",
       "/e/w.shp"},
      {"typed output again", [&] { Type(window.eOutName, "x"); }, "/e/w.sim", "/e/w.shpx"},
      {"browsed input",
       [&] {
         dialogs_.answers = {"/f/v.sim"};
         window.Button1->click();
       },
       "/f/v.sim", "/f/v.shp"},
      {"input after a browsed input", [&] { PasteOver(window.eInName, "/g/u.sim"); }, "/g/u.sim",
       "/g/u.shp"},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(window.eInName->text(), step.input) << step.what;
    EXPECT_EQ(window.eOutName->text(), step.output) << step.what;
  }
  EXPECT_FALSE(std::filesystem::exists(settings_));
}

// A name unpacked from a Windows archive is Shift_JIS bytes, not UTF-8: each
// way of choosing the input shows it readably and converts that very file.
TEST_F(WindowTest, ShiftJisNamedFileIsShownReadablyAndConverted) {
  const std::string base = "\x95\x5C\x88\xEA";  // 表一; 5C is also '\\'
  const std::string input = folder_.Path(base + ".sim");
  testing::WriteBytes(input, "A01,1,P,1,2,3\r\n");
  const QString shown_input = QString::fromStdString(folder_.Path("表一.sim"));
  const QString shown_output = QString::fromStdString(folder_.Path("表一.shp"));
  struct Way {
    const char* name;
    std::function<void(TVastrelF&)> choose;
  };
  const Way ways[] = {
      {"vastrel FILE",
       [&](TVastrelF& window) {
         window.TakeInputFiles(InputFileArguments({"vastrel", input}));
       }},
      {"open dialog",
       [&](TVastrelF& window) {
         dialogs_.answers = {input};
         window.Button1->click();
       }},
      {"drop",
       [&](TVastrelF& window) {
         QMimeData data;
         data.setUrls({QUrl::fromEncoded("file://" +
                                         QByteArray::fromStdString(input).toPercentEncoding("/"))});
         window.show();
         QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(&window, &enter);
         QDropEvent drop(QPointF(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(&window, &drop);
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    dialogs_.notices.clear();
    std::filesystem::remove(settings_);
    for (const std::string& file : testing::ListFiles(folder_.Root())) {
      if (folder_.Path(file) != input) std::filesystem::remove(folder_.Path(file));
    }
    {
      TVastrelF window(Settings(), dialogs_);
      way.choose(window);
      EXPECT_EQ(window.eInName->text(), shown_input);
      EXPECT_EQ(window.eOutName->text(), shown_output);
      window.Button3->click();
      EXPECT_EQ(dialogs_.notices, QStringList({"変換終了"}));
      EXPECT_EQ(LogLines(window)[1], QStringLiteral("開始: ") + shown_input);
    }
    std::vector<std::string> expected = testing::OutputFileNames(base);
    expected.push_back(base + ".sim");
    std::ranges::sort(expected);
    std::vector<std::string> files = testing::ListFiles(folder_.Root());
    std::ranges::sort(files);
    EXPECT_EQ(files, expected);
    EXPECT_EQ(LoadSettings(settings_).input, input);
    EXPECT_EQ(LoadSettings(settings_).output, folder_.Path(base + ".shp"));

    // The next start shows the names readably and converts them again.
    TVastrelF next(Settings(), dialogs_);
    EXPECT_EQ(next.eInName->text(), shown_input);
    next.Button3->click();
    EXPECT_EQ(dialogs_.notices, QStringList({"変換終了", "変換終了"}));
  }
  EXPECT_TRUE(dialogs_.errors.isEmpty());
}

TEST_F(WindowTest, FileOnTheCommandLineIsTheInput) {
  SaveSettings(settings_, {"/last/in.sim", "/last/out.shp"});
  const std::string saved = testing::ReadBytes(settings_);
  const QString here = QDir::currentPath();
  struct Case {
    std::vector<std::string> arguments;
    QString input, output;
  };
  const Case cases[] = {
      {{"vastrel"}, "/last/in.sim", "/last/out.shp"},
      {{"vastrel", "/data/表.SIM"}, "/data/表.SIM", "/data/表.shp"},
      {{"vastrel", "/data.old/site"}, "/data.old/site", "/data.old/site.shp"},
      {{"vastrel", "survey/site.sim"}, here + "/survey/site.sim", here + "/survey/site.shp"},
      {{"vastrel", "--", "-site.sim"}, here + "/-site.sim", here + "/-site.shp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    TVastrelF window(Settings(), dialogs_);
    if (const std::vector<std::string> files = InputFileArguments(c.arguments); !files.empty()) {
      window.TakeInputFiles(files);
    }
    EXPECT_EQ(window.eInName->text(), c.input);
    EXPECT_EQ(window.eOutName->text(), c.output);
    EXPECT_EQ(window.Memo1->toPlainText(), QStringLiteral("開始"));
  }
  EXPECT_EQ(testing::ReadBytes(settings_), saved);

  // Converting then writes the layers beside the file.
  const std::string input = WriteInput("A01,1,P,1,2,3\r\n");
  TVastrelF window(Settings(), dialogs_);
  window.TakeInputFiles(InputFileArguments({"vastrel", input}));
  window.Button3->click();
  EXPECT_EQ(OutputFiles(), testing::OutputFileNames("site"));
  EXPECT_EQ(dialogs_.notices, QStringList({"変換終了"}));
}

// A name pasted with the line end a terminal copies, or as a file:// URL,
// is the name of the file; typed text stays as typed.
TEST_F(WindowTest, PastedNamesLoseTheirLineEndsAndUrlsBecomePaths) {
  struct Case {
    QString pasted;
    QString shown;
    std::string name;  // the bytes
  };
  const Case cases[] = {
      {"/a/site.sim\n", "/a/site.sim", "/a/site.sim"},
      {"/a/site.sim\r\n", "/a/site.sim", "/a/site.sim"},
      {"/a/si\nte.sim", "/a/site.sim", "/a/site.sim"},
      {"file:///a/my%20site.sim", "/a/my site.sim", "/a/my site.sim"},
      {"file:///a/%E8%A1%A8.sim\r\n", "/a/表.sim", "/a/\xE8\xA1\xA8.sim"},
      {"file:///a/%95%5C%88%EA.sim", "/a/表一.sim", "/a/\x95\x5C\x88\xEA.sim"},  // Shift_JIS
      {"https://example.com/a.sim", "https://example.com/a.sim", "https://example.com/a.sim"},
      {"/a/file:///b", "/a/file:///b", "/a/file:///b"},
  };
  TVastrelF window(Settings(), dialogs_);
  for (FileNameEdit* box : {window.eInName, window.eOutName}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.pasted.toStdString());
      window.eInName->SetName("/before/in.sim");
      box->SetName("/before/x.sim");
      PasteOver(box, c.pasted);
      EXPECT_EQ(box->text(), c.shown);
      EXPECT_EQ(box->Name(), c.name);
    }
    // Typed character by character, a URL stays text.
    Empty(box);
    Type(box, "file:///a");
    EXPECT_EQ(box->text(), QStringLiteral("file:///a"));
  }

  // A pasted input with a line end converts, and the settings keep the name.
  const std::string input = WriteInput("A01,1,P,1,2,3\r\n");
  TVastrelF run(Settings(), dialogs_);
  PasteOver(run.eInName, QString::fromStdString(input) + "\n");
  EXPECT_EQ(run.eOutName->Name(), folder_.Path("site.shp"));
  run.Button3->click();
  EXPECT_EQ(dialogs_.notices, QStringList({"変換終了"}));
  EXPECT_EQ(LoadSettings(settings_).input, input);
  EXPECT_TRUE(dialogs_.errors.isEmpty());
}

// The lists show the core's items; a choice in them reaches the run, and
// the next start shows it.
TEST_F(WindowTest, ListsShowTheFormsItemsAndTheirChoicesReachTheRun) {
  const auto items = [](const QComboBox* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->itemText(i);
    return texts;
  };
  const std::string input = WriteInput("A01,1,P,1,2,3\r\n");
  {
    TVastrelF window(Settings(), dialogs_);
    EXPECT_EQ(window.cbZone->currentText(), QStringLiteral("なし"));
    EXPECT_EQ(window.cbZone->count(), 20);
    EXPECT_EQ(window.cbZone->maxVisibleItems(), 20);
    EXPECT_EQ(window.cbZone->itemText(9), QStringLiteral("第 IX 系 (JGD2011)"));
    EXPECT_EQ(items(window.cbDatum), QStringList({"JGD2011", "JGD2000", "日本測地系 (Tokyo)"}));
    EXPECT_EQ(window.cbDatum->currentText(), QStringLiteral("JGD2011"));
    EXPECT_EQ(items(window.cbEncoding), QStringList({"自動", "Shift_JIS", "UTF-8", "EUC-JP"}));
    window.cbDatum->setCurrentIndex(2);
    EXPECT_EQ(window.cbZone->itemText(9), QStringLiteral("第 IX 系 (日本測地系)"));
    window.eInName->setText(QString::fromStdString(input));
    window.cbZone->setCurrentIndex(19);
    window.cbDatum->setCurrentText(QStringLiteral("JGD2000"));
    // The zone stays when the datum changes.
    EXPECT_EQ(window.cbZone->currentText(), QStringLiteral("第 XIX 系 (JGD2000)"));
    window.cbEncoding->setCurrentText(QStringLiteral("EUC-JP"));
    window.Button3->click();
    EXPECT_EQ(LogLines(window).mid(3, 2),
              QStringList({"座標系: 第 XIX 系 (JGD2000), EPSG:2461", "文字コード: EUC-JP"}));
  }
  EXPECT_EQ(OutputFiles(), testing::OutputFileNames("site", /*with_prj=*/true));
  TVastrelF next(Settings(), dialogs_);
  EXPECT_EQ(next.cbZone->currentText(), QStringLiteral("第 XIX 系 (JGD2000)"));
  EXPECT_EQ(next.cbDatum->currentText(), QStringLiteral("JGD2000"));
  EXPECT_EQ(next.cbEncoding->currentText(), QStringLiteral("EUC-JP"));
  EXPECT_EQ(dialogs_.notices, QStringList({"変換終了"}));
  EXPECT_TRUE(dialogs_.errors.isEmpty());
}

// Editing a name shown decoded from Shift_JIS changes only the bytes of the
// characters edited; the rest keep theirs, the folder's included.
TEST_F(WindowTest, EditingANameKeepsTheBytesOfWhatWasNotEdited) {
  const std::string folder = "/d/\x95\x5C\x88\xEA";  // 表一
  struct Case {
    const char* what;
    std::string before;
    std::function<void(QLineEdit*)> edit;
    std::string after;
  };
  const auto at = [](int position, const QString& text) {
    return [=](QLineEdit* box) {
      box->setCursorPosition(position < 0 ? box->text().size() + position : position);
      Type(box, text);
    };
  };
  const Case cases[] = {
      {"typed before the last character", folder + "/site.sim", at(-1, "x"), folder + "/site.sixm"},
      {"typed in the folder", folder + "/site.sim", at(5, "二"), folder + "\xE4\xBA\x8C/site.sim"},
      {"a character of the folder deleted", folder + "/site.sim",
       [](QLineEdit* box) {
         box->setCursorPosition(5);
         box->backspace();
       },
       "/d/\x95\x5C/site.sim"},
      {"the file's name replaced", folder + "/site.sim",
       [](QLineEdit* box) {
         box->setSelection(6, 4);
         Type(box, "新");
       },
       folder + "/\xE6\x96\xB0.sim"},
      {"a byte that does not decode", "/d/\xFF\x95\x5C/a.sim", at(-4, "b"),
       "/d/\xFF\x95\x5C/ab.sim"},
      {"UTF-8 with a character beyond 16 bits", "/d/\xF0\x9F\x93\x81/a.sim", at(5, "x"),
       "/d/\xF0\x9F\x93\x81x/a.sim"},
  };
  TVastrelF window(Settings(), dialogs_);
  for (const Case& c : cases) {
    window.eInName->SetName(c.before);
    c.edit(window.eInName);
    EXPECT_EQ(window.eInName->Name(), c.after) << c.what;
  }

  // An output renamed inside a Shift_JIS folder is written there.
  const std::string sjis_folder = folder_.Path("\x95\x5C\x88\xEA");
  std::filesystem::create_directory(sjis_folder);
  const std::string input = sjis_folder + "/site.sim";
  testing::WriteBytes(input, "A01,1,P,1,2,3\r\n");
  window.TakeInputFile(input);
  window.eOutName->setCursorPosition(window.eOutName->text().size() - 4);
  Type(window.eOutName, "2");
  window.Button3->click();
  EXPECT_EQ(dialogs_.notices, QStringList({"変換終了"}));
  EXPECT_TRUE(std::filesystem::exists(sjis_folder + "/site2_sym.dbf"));
  EXPECT_TRUE(dialogs_.errors.isEmpty());
}

// The log shows its newest line after each run, even when the user had
// scrolled up and the run filled the box beyond its height (the lines
// themselves are the core's: tests/core/form_test.cpp).
TEST_F(WindowTest, LogScrollsToTheNewestLineAfterEachRun) {
  TVastrelF window(Settings(), dialogs_);
  window.show();
  QScrollBar* scroll = window.Memo1->verticalScrollBar();
  // The first run's 20 warnings and count of the rest fill the box.
  for (const int undefined_vertices : {1000, 21, 20, 1}) {
    SCOPED_TRACE(undefined_vertices);
    std::string survey = "D00,1,L,2\r\n";
    for (int v = 0; v < undefined_vertices; ++v) survey += "B01," + std::to_string(v + 1) + "\r\n";
    survey += "D99\r\n";
    window.eInName->setText(QString::fromStdString(WriteInput(survey)));
    window.eOutName->setText(QString::fromStdString(folder_.Path("out.shp")));
    scroll->setValue(0);
    window.Button3->click();
    EXPECT_EQ(LogLines(window).back(), QStringLiteral("終了"));
    EXPECT_EQ(
        dialogs_.notices,
        QStringList({QStringLiteral("変換終了\n警告 %1 件 (ログを参照)").arg(undefined_vertices)}));
    dialogs_.notices.clear();
    QApplication::processEvents();
    EXPECT_GT(scroll->maximum(), 0);
    EXPECT_EQ(scroll->value(), scroll->maximum());
    EXPECT_TRUE(scroll->isVisible());
  }
  EXPECT_TRUE(dialogs_.errors.isEmpty());
}

// On a fresh window's first run, the scroll bar that the wrapped warnings
// bring narrows the log and wraps its lines again: the last line still shows.
TEST_F(WindowTest, LogShowsItsLastLineAfterTheFirstRunWhoseWarningsWrap) {
  for (const int warnings : {4, 6, 8}) {
    SCOPED_TRACE(warnings);
    std::string survey = "D00,1,L,2\r\n";
    for (int v = 0; v < warnings; ++v) survey += "B01," + std::to_string(v + 1) + "\r\n";
    survey += "D99\r\n";
    TVastrelF window(Settings(), dialogs_);
    window.show();
    QApplication::processEvents();
    window.eInName->setText(QString::fromStdString(WriteInput(survey)));
    window.eOutName->setText(QString::fromStdString(folder_.Path("out.shp")));
    window.Button3->click();
    QApplication::processEvents();
    QScrollBar* scroll = window.Memo1->verticalScrollBar();
    EXPECT_TRUE(scroll->isVisible());
    EXPECT_EQ(scroll->value(), scroll->maximum());
    // The last line lies within the box.
    QTextCursor end(window.Memo1->document());
    end.movePosition(QTextCursor::End);
    EXPECT_LE(window.Memo1->cursorRect(end).bottom(), window.Memo1->viewport()->height());
  }
}

TEST_F(WindowTest, BusyCursorShowsOnlyWhileARunIsUnderWay) {
  struct Case {
    std::string survey;
    bool fails;
  };
  const Case cases[] = {
      {"A01,1,P,1,2,3\r\n", false},
      {"A01,1,P,1,2,3\r\nA01,x,P,1,2,3\r\n", true},  // fails after the first pump
  };
  for (const Case& c : cases) {
    dialogs_.busy_at_boxes.clear();
    TVastrelF window(Settings(), dialogs_);
    window.eInName->setText(QString::fromStdString(WriteInput(c.survey)));
    window.eOutName->setText(QString::fromStdString(folder_.Path("out.shp")));
    std::optional<Qt::CursorShape> during_run;
    QTimer::singleShot(0, &window, [&] {
      if (const QCursor* cursor = QGuiApplication::overrideCursor()) during_run = cursor->shape();
    });
    window.Button3->click();
    EXPECT_EQ(during_run, Qt::BusyCursor) << c.survey;
    EXPECT_EQ(dialogs_.busy_at_boxes, QList<bool>({false})) << c.survey;
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << c.survey;
  }
  EXPECT_EQ(dialogs_.notices.size(), 1);
  EXPECT_EQ(dialogs_.errors.size(), 1);
}

TEST_F(WindowTest, ClicksAndCloseDuringARunWaitForItsEnd) {
  std::string survey;
  for (int n = 1; n <= 2000; ++n) survey += "A01," + std::to_string(n) + ",P,1,2,3\r\n";
  const std::string input = WriteInput(survey);
  TVastrelF window(Settings(), dialogs_);
  window.show();
  window.eInName->setText(QString::fromStdString(input));
  window.eOutName->setText(QString::fromStdString(folder_.Path("out.shp")));

  // These arrive through the pump while the run is under way.
  bool ran_during_run = false;
  QTimer::singleShot(0, &window, [&] {
    ran_during_run = ConversionRunning();
    window.Button3->click();  // ignored
    window.eInName->setText(QStringLiteral("/edited/after/start.sim"));
    window.close();  // waits for the run
    EXPECT_TRUE(window.isVisible());
  });
  window.Button3->click();

  EXPECT_TRUE(ran_during_run);
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(dialogs_.notices.isEmpty());
  EXPECT_TRUE(dialogs_.errors.isEmpty());
  EXPECT_EQ(LogLines(window),
            QStringList({"開始", QStringLiteral("開始: ") + QString::fromStdString(input),
                         QStringLiteral("出力: ") + QString::fromStdString(folder_.Path("out.shp")),
                         "座標系: なし (.prj なし)", "変換の終了を待っています…", "画地面数:0",
                         "画地線数:0", "座標データ数:2000", "終了"}));
  EXPECT_EQ(OutputFiles(), testing::OutputFileNames("out"));
  EXPECT_EQ(LoadSettings(settings_).input, input);
}

// A style that, like some desktops', puts icons on dialog buttons.
class IconsOnDialogButtons final : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    // Only this hint is changed; the rest comes from the wrapped style, so the boxes are otherwise
    // drawn and measured as usual.
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 1;
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }
};

// The real boxes, under a style that would put an icon on their button.
TEST(MessageBoxTest, BoxesHaveOnePlainOkButtonAndRoomForTheCaption) {
  const QString style = QApplication::style()->name();
  QApplication::setStyle(new IconsOnDialogButtons);
  struct Seen {
    QString caption, text;
    bool has_icon = true;
    QStringList buttons;
    bool button_has_icon = true;
    QString default_button;
    int width = 0;
  };
  // Notes what the box shows, then presses the button captioned `press`, or
  // without one closes the box as the window manager's close button does.
  const auto show = [](const std::function<void()>& open_box, const char* press = nullptr) {
    Seen seen;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      seen.caption = box->windowTitle();
      seen.text = box->text();
      seen.has_icon = box->icon() != QMessageBox::NoIcon;
      seen.button_has_icon = false;
      QAbstractButton* pressed = nullptr;
      for (QAbstractButton* button : box->buttons()) {
        seen.buttons.push_back(button->text());
        seen.button_has_icon = seen.button_has_icon || !button->icon().isNull();
        if (press != nullptr && button->text() == QString::fromUtf8(press)) pressed = button;
      }
      if (box->defaultButton() != nullptr) seen.default_button = box->defaultButton()->text();
      seen.width = box->width();
      if (pressed != nullptr) {
        pressed->click();
      } else {
        box->close();
      }
    });
    open_box();
    return seen;
  };

  QtFormDialogs dialogs;
  const Seen notice = show([&] { dialogs.ShowNotice("変換終了"); });
  EXPECT_EQ(notice.caption, QStringLiteral("Vastrel"));
  EXPECT_EQ(notice.text, QStringLiteral("変換終了"));
  EXPECT_FALSE(notice.has_icon);
  EXPECT_EQ(notice.buttons, QStringList({"OK"}));
  EXPECT_FALSE(notice.button_has_icon);
  EXPECT_GE(notice.width, kMessageBoxMinimumWidth);

  const Seen error = show([&] { dialogs.ShowError("I/O エラー (6)"); });
  EXPECT_EQ(error.caption, QStringLiteral("Vastrel"));
  EXPECT_TRUE(error.has_icon);
  EXPECT_EQ(error.buttons, QStringList({"OK"}));
  EXPECT_FALSE(error.button_has_icon);

  // A question defaults to いいえ, which closing the box also answers.
  struct Answer {
    const char* press;
    bool yes;
  };
  for (const Answer answer :
       {Answer{"はい", true}, Answer{"いいえ", false}, Answer{nullptr, false}}) {
    bool said_yes = !answer.yes;
    const Seen question =
        show([&] { said_yes = dialogs.Ask("既存の /a/out.shp を上書きしますか"); }, answer.press);
    EXPECT_EQ(said_yes, answer.yes) << (answer.press ? answer.press : "closed");
    EXPECT_EQ(question.caption, QStringLiteral("Vastrel"));
    EXPECT_EQ(question.text, QStringLiteral("既存の /a/out.shp を上書きしますか"));
    EXPECT_TRUE(question.has_icon);
    EXPECT_EQ(question.buttons.size(), 2);
    EXPECT_TRUE(question.buttons.contains("はい") && question.buttons.contains("いいえ"));
    EXPECT_FALSE(question.button_has_icon);
    EXPECT_EQ(question.default_button, QStringLiteral("いいえ"));
    EXPECT_GE(question.width, kMessageBoxMinimumWidth);
  }

  QApplication::setStyle(style);
}

TEST(QtJapaneseTest, FileDialogsSpeakJapanese) {
  // Looks the text up anew at each call, so the same lambda serves before, during and after the
  // translation.
  const auto look_in = [] { return QCoreApplication::translate("QFileDialog", "Look in:"); };
  // No translator may be active yet, or the change below would not be due to InstallQtJapanese.
  ASSERT_EQ(look_in(), QStringLiteral("Look in:"));
  {
    // A QTranslator removes itself from the application when it is destroyed, so the end of this
    // block brings the English text back. A program must keep its translator alive for as long as
    // its dialogs should be Japanese.
    QTranslator translator;
    ASSERT_TRUE(InstallQtJapanese(translator));
    EXPECT_EQ(look_in(), QStringLiteral("アドレス:"));
  }
  EXPECT_EQ(look_in(), QStringLiteral("Look in:"));
}

// A site of two closed lots and an open one: the far lot names a vertex
// that no A01 defines (line 16), a warning that marks it.
constexpr std::string_view kMapSite =
    "A01,1,P1,0.000,0.000,1.0\r\n"
    "A01,2,P2,0.000,10.000,1.0\r\n"
    "A01,3,P3,10.000,10.000,1.0\r\n"
    "A01,4,P4,10.000,0.000,1.0\r\n"
    "A01,5,P5,100.000,100.000,2.0\r\n"
    "A01,6,P6,100.000,110.000,2.0\r\n"
    "A01,7,P7,110.000,110.000,2.0\r\n"
    "D00,1,Lot1,1\r\n"
    "B01,1,P1\r\nB01,2,P2\r\nB01,3,P3\r\nB01,4,P4\r\n"
    "D99\r\n"
    "D00,2,Far,1\r\n"
    "B01,5,P5\r\nB01,99,P99\r\nB01,6,P6\r\nB01,7,P7\r\n"
    "D99\r\n"
    "D00,3,Road,2\r\n"
    "B01,1,P1\r\nB01,4,P4\r\n"
    "D99\r\n";

// The pixel of the map's widget where a survey point (X north, Y east) is.
QPointF PixelOf(const TVastrelF& window, double north, double east) {
  const MapPoint pixel = window.mapView->View().ToPixel({east, north});
  return {pixel.x, pixel.y};
}

int PixelsOfColour(const QImage& image, Rgba colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (std::abs(pixel.red() - colour.r) <= 2 && std::abs(pixel.green() - colour.g) <= 2 &&
          std::abs(pixel.blue() - colour.b) <= 2) {
        ++count;
      }
    }
  }
  return count;
}

// A mouse event at `at`, with `button` pressed (or none) while it happens.
void Mouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::NoButton) {
  const Qt::MouseButtons held =
      type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(button);
  QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

void MoveMouse(QWidget* widget, QPointF at) { Mouse(widget, QEvent::MouseMove, at); }

void Key(QWidget* widget, Qt::Key key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
}

TEST_F(WindowTest, MapShowsTheRunsLayersFittedAndKeepsThemAfterAFailedRun) {
  TVastrelF window(Settings(), dialogs_);
  window.show();
  QApplication::processEvents();
  window.eInName->setText(QString::fromStdString(WriteInput(kMapSite)));
  window.Button3->click();
  ASSERT_TRUE(dialogs_.errors.isEmpty());
  const MapLayers& layers = window.mapView->Layers();
  EXPECT_EQ(layers.PointCount(), 7u);
  EXPECT_EQ(layers.LotCount(), 3u);
  // The fit shows every feature.
  for (const auto& [north, east] : {std::pair{0.0, 0.0}, {110.0, 110.0}}) {
    const QPointF pixel = PixelOf(window, north, east);
    EXPECT_TRUE(QRectF(window.mapView->rect()).contains(pixel)) << north << ' ' << east;
  }
  // Painted: the points' dots, the lots' light fill over white, the far
  // lot outlined in the warning colour.
  const QImage picture = window.mapView->grab().toImage();
  const Rgba fill_on_white{218, 237, 218, 255};
  for (const Rgba colour : {MapColours::kPoint, fill_on_white, MapColours::kWarning}) {
    EXPECT_GT(PixelsOfColour(picture, colour), 20) << int{colour.r} << ',' << int{colour.g};
  }
  const QColor at_p2 = picture.pixelColor(PixelOf(window, 0, 10).toPoint());
  EXPECT_EQ(at_p2, QColor(MapColours::kPoint.r, MapColours::kPoint.g, MapColours::kPoint.b));

  // A run that fails leaves the map as it was, and the log says so.
  WriteInput("A01,1,P,x,2,3\r\n");
  window.Button3->click();
  ASSERT_EQ(dialogs_.errors.size(), 1);
  EXPECT_EQ(window.mapView->Layers().PointCount(), 7u);
  EXPECT_EQ(LogLines(window).back(), QStringLiteral("地図は前回の結果のままです"));
}

TEST_F(WindowTest, HoverShowsTheFeaturesRowFromTheTableAndTheZonesDegrees) {
  TVastrelF window(Settings(), dialogs_);
  window.show();
  QApplication::processEvents();
  window.cbZone->setCurrentIndex(9);  // 第 IX 系, whose origin is 36° N, 139° 50' E
  window.eInName->setText(QString::fromStdString(WriteInput(kMapSite)));
  window.Button3->click();
  ASSERT_TRUE(dialogs_.errors.isEmpty());
  EXPECT_FALSE(window.Memo1->toPlainText().contains(QStringLiteral("日本の範囲の外")));
  EXPECT_TRUE(window.mapView->CornerLabel()->isVisible());
  EXPECT_TRUE(window.mapView->CornerLabel()->text().startsWith(QStringLiteral("中心 緯度 36.000")))
      << window.mapView->CornerLabel()->text().toStdString();
  struct Case {
    const char* where;
    double north, east;
    QString row;  // empty: no feature there
  } const cases[] = {
      {"a point", 0, 10, QStringLiteral("点番号 2  点名称 P2  X 0.000  Y 10.000  Z 1.00")},
      {"inside a closed lot", 3, 7, QStringLiteral("画地番号 1  画地名 Lot1  画地タイプ 1")},
      {"the open lot's edge", 5, 0, QStringLiteral("画地番号 3  画地名 Road  画地タイプ 2")},
      {"nothing", 60, 30, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    MoveMouse(window.mapView, PixelOf(window, c.north, c.east));
    const QString status = window.mapStatus->text();
    EXPECT_TRUE(status.startsWith(QStringLiteral("X "))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("緯度 36.00"))) << status.toStdString();
    if (c.row.isEmpty()) {
      EXPECT_FALSE(status.contains(QStringLiteral("番号"))) << status.toStdString();
    } else {
      EXPECT_TRUE(status.endsWith(c.row)) << status.toStdString();
    }
  }

  // A site 1,500 km north of the zone's origin lies outside Japan: the log warns.
  WriteInput("A01,1,P,1500000.000,0.000,1.0\r\n");
  window.Button3->click();
  EXPECT_TRUE(window.Memo1->toPlainText().contains(QStringLiteral("日本の範囲の外")));
}

TEST_F(WindowTest, MapMovesWithTheWheelDragKeysAndFitAndAWarningsLineCentresIt) {
  TVastrelF window(Settings(), dialogs_);
  window.show();
  QApplication::processEvents();
  window.eInName->setText(QString::fromStdString(WriteInput(kMapSite)));
  window.Button3->click();
  MapWidget* map = window.mapView;
  const MapView fitted = map->View();
  // The wheel zooms in about the pointer: the map point under it stays.
  const QPointF at(40, 50);
  const MapPoint under = fitted.ToMap({at.x(), at.y()});
  QWheelEvent wheel(at, map->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(map, &wheel);
  EXPECT_NEAR(map->View().Scale(), fitted.Scale() * 1.25 * 1.25, 1e-9);
  const MapPoint still = map->View().ToPixel(under);
  EXPECT_NEAR(still.x, at.x(), 1e-6);
  EXPECT_NEAR(still.y, at.y(), 1e-6);
  // A drag moves the map with the pointer.
  Mouse(map, QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton);
  {
    QMouseEvent drag(QEvent::MouseMove, QPointF(130, 90), map->mapToGlobal(QPointF(130, 90)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(map, &drag);
  }
  Mouse(map, QEvent::MouseButtonRelease, {130, 90}, Qt::LeftButton);
  const MapPoint dragged = map->View().ToPixel(under);
  EXPECT_NEAR(dragged.x, at.x() + 30, 1e-6);
  EXPECT_NEAR(dragged.y, at.y() - 10, 1e-6);
  // Home, a double-click and the button fit again; + zooms in.
  const auto fit_again = [&](const std::function<void()>& press) {
    Key(map, Qt::Key_Plus);
    EXPECT_GT(map->View().Scale(), fitted.Scale());
    press();
    EXPECT_EQ(map->View().Scale(), fitted.Scale());
    EXPECT_EQ(map->View().Centre().x, fitted.Centre().x);
    EXPECT_EQ(map->View().Centre().y, fitted.Centre().y);
  };
  map->setFocus();
  fit_again([&] { Key(map, Qt::Key_Home); });
  fit_again([&] { Mouse(map, QEvent::MouseButtonDblClick, {50, 50}, Qt::LeftButton); });
  fit_again([&] { map->FitButton()->click(); });

  // A click on the warning's line in the log centres the map on its lot.
  Key(map, Qt::Key_Left);
  QTextBlock warning = window.Memo1->document()->begin();
  while (warning.isValid() && !warning.text().startsWith(QStringLiteral("警告: 16 行目"))) {
    warning = warning.next();
  }
  ASSERT_TRUE(warning.isValid()) << window.Memo1->toPlainText().toStdString();
  QTextCursor cursor(warning);
  const QPoint line = window.Memo1->cursorRect(cursor).center() + QPoint(20, 0);
  Mouse(window.Memo1->viewport(), QEvent::MouseButtonPress, line, Qt::LeftButton);
  Mouse(window.Memo1->viewport(), QEvent::MouseButtonRelease, line, Qt::LeftButton);
  // The far lot's box runs from 100 to 110 m both ways.
  EXPECT_NEAR(map->View().Centre().x, 105, 1e-3);
  EXPECT_NEAR(map->View().Centre().y, 105, 1e-3);
}

}  // namespace
}  // namespace vastrel
