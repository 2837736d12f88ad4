/*
 * Drives the converter's window through its real widgets with clicks, key presses, pastes and
 * drops, and checks the boxes, the log, the settings file and the layers written. A fixture gives
 * each window test its own folders and a fake answerer, which replies to dialogs and questions
 * from queues and records what was shown. Replies must be queued before the click that needs them,
 * because a click on convert returns only when the run is over. Windows built later on the same
 * settings file show what a conversion saved. The last tests leave the fixture and use the real
 * message boxes and Qt's translations.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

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
#include <QScrollArea>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>
#include <QTranslator>
#include <QUrl>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "engine/conversion_run.h"
#include "engine/shapefile/esri_wkt.h"
#include "testing/test_support.h"
#include "ui/command_line.h"
#include "ui/rSima.h"
#include "ui/settings_file.h"

namespace vastrel {
namespace {

using testing::TempFolder;

// Answers dialogs from a queue and records every box shown.
class FakeAnswerer final : public Answerer {
 public:
  // Both dialogs record into last_choices and take their reply from the same queue, so answers
  // must be queued in the order in which the test opens the dialogs, whichever kind they are.
  std::optional<std::string> ChooseFileToOpen(QWidget*, const QString& title,
                                              const std::string& last_choice,
                                              const std::string& start_folder) override {
    open_titles.push_back(title);
    last_choices.push_back(last_choice);
    open_start_folders.push_back(start_folder);
    return Next();
  }
  std::optional<std::string> ChooseFileToSave(QWidget*, const std::string& last_choice,
                                              const std::string& start_folder) override {
    last_choices.push_back(last_choice);
    save_start_folders.push_back(start_folder);
    return Next();
  }
  void ShowNotice(const QString& text) override {
    notices.push_back(text);
    // Sampled at the moment the box opens, since the cursor may have changed by the time the click
    // returns to the test.
    busy_at_boxes.push_back(QGuiApplication::overrideCursor() != nullptr);
  }
  void ShowError(const QString& text) override {
    errors.push_back(text);
    busy_at_boxes.push_back(QGuiApplication::overrideCursor() != nullptr);
  }
  // A question nobody expected fails the test and is declined.
  bool Ask(const QString& question) override {
    // Recorded before the queue is looked at, so that an unexpected question also appears in the
    // list a test compares.
    questions.push_back(question);
    if (replies.empty()) {
      ADD_FAILURE() << "unexpected question: " << question.toStdString();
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
  // A folder of its own, so that saving the settings never adds a file to those that OutputFiles
  // and FolderContent find beside the input.
  TempFolder settings_folder_;
  const std::string settings_ = settings_folder_.Path("vastrel.ini");
  FakeAnswerer answerer_;
  // Declared after answerer_, which it refers to: members are destroyed in reverse order, so the
  // scope ends while the fake still exists.
  ScopedAnswerer scoped_{answerer_};
};

TEST_F(WindowTest, FirstStartShowsEmptyNamesAndTheStartLine) {
  TVastrelF window(Settings());
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Vastrel変換"));
  EXPECT_EQ(window.eInName->text(), QString());
  EXPECT_EQ(window.eOutName->text(), QString());
  EXPECT_EQ(window.Memo1->toPlainText(), QStringLiteral("開始"));
  // Opening a window only reads the settings; a missing file is not created.
  EXPECT_FALSE(std::filesystem::exists(settings_));
}

TEST_F(WindowTest, ControlsSitWhereTheyBelong) {
  TVastrelF window(Settings());
  EXPECT_EQ(window.pos(), QPoint(198, 139));
  // The rows of the coordinate system and the encoding below the log make the
  // window 28 pixels taller each.
  EXPECT_EQ(window.size(), QSize(449, 370));
  struct Place {
    QWidget* control;
    QRect geometry;
    // Null for the text boxes, the log and the combo boxes. The loop reads it only for labels and
    // buttons, so a new row of either kind needs a caption.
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
    // Geometry is relative to the parent widget, so these numbers hold wherever the window stands
    // on the screen.
    EXPECT_EQ(place.control->geometry(), place.geometry)
        << place.control->metaObject()->className();
    if (auto* label = qobject_cast<QLabel*>(place.control)) {
      EXPECT_EQ(label->text(), QString::fromUtf8(place.caption));
    }
    if (auto* button = qobject_cast<QPushButton*>(place.control)) {
      EXPECT_EQ(button->text(), QString::fromUtf8(place.caption));
      // A default or auto-default button is one that a dialog presses when Enter is typed. With
      // neither set, Enter in a name box starts no conversion by that route.
      EXPECT_FALSE(button->isDefault());
      EXPECT_FALSE(button->autoDefault());
    }
    EXPECT_EQ(place.control->font().pixelSize(), 12);
  }
  // Made smaller than its controls, the window scrolls; they keep their places.
  auto* scroller = window.findChild<QScrollArea*>();
  ASSERT_NE(scroller, nullptr);
  window.show();
  window.resize(300, 200);
  // Scroll bars appear when the new size has been laid out, which takes a turn of the event loop;
  // without it the checks could see the old state.
  QApplication::processEvents();
  EXPECT_TRUE(scroller->horizontalScrollBar()->isVisible());
  EXPECT_TRUE(scroller->verticalScrollBar()->isVisible());
  // The scroll area moves its content as a whole, so a control's place within that content is the
  // same at 300 by 200 as at full size.
  EXPECT_EQ(window.Memo1->geometry(), QRect(16, 120, 409, 145));
  window.resize(449, 370);
  QApplication::processEvents();
  EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible());
  EXPECT_FALSE(scroller->verticalScrollBar()->isVisible());
}

TEST_F(WindowTest, FocusStartsInTheInputBoxAndTabWalksTheTenStops) {
  TVastrelF window(Settings());
  window.show();
  window.activateWindow();
  // Showing and activating are handled through events; until they are processed the window may
  // have no focus widget to ask or to send keys to.
  QApplication::processEvents();
  EXPECT_EQ(window.focusWidget(), window.eInName);

  // The input box, its browse button, convert, exit, the output box, its
  // browse button, the log, the zone and its datum, the encoding; and round
  // again.
  const QWidget* stops[] = {window.eInName,  window.Button1,   window.Button3, window.Button4,
                            window.eOutName, window.Button2,   window.Memo1,   window.cbZone,
                            window.cbDatum,  window.cbEncoding};
  constexpr int kStops = std::size(stops);
  // Each key goes to the widget that has the focus at that moment, as a real one would. The log is
  // among the stops, so it must pass Tab on rather than take it as text.
  const auto press = [&](Qt::Key key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(window.focusWidget(), &event);
  };
  for (int step = 1; step <= kStops; ++step) {
    press(Qt::Key_Tab);
    // The remainder closes the circle: Tab 1 reaches stop 1, the browse button, and Tab 10 reaches
    // stop 10 % 10 = 0, the input box again.
    EXPECT_EQ(window.focusWidget(), stops[step % kStops]) << "Tab " << step;
  }
  for (int step = 1; step <= kStops; ++step) {
    press(Qt::Key_Backtab);
    // Backwards from the input box, Backtab 1 reaches stop (10 - 1) % 10 = 9, the encoding, and
    // Backtab 10 reaches stop 0. The loop relies on the Tab walk having ended at the input box.
    EXPECT_EQ(window.focusWidget(), stops[(kStops - step) % kStops]) << "Backtab " << step;
  }
}

TEST_F(WindowTest, DroppingOneLocalFileChoosesItAsTheInput) {
  TVastrelF window(Settings());
  window.show();
  struct Case {
    QList<QUrl> urls;
    bool taken;
  };
  // The file that is taken has no extension but a dot in its folder's name: .shp must be appended
  // to give /data.old/site.shp, not put in place of everything after that dot. Two files at once
  // and a URL that is not local are refused.
  const Case cases[] = {
      {{QUrl::fromLocalFile("/data.old/site")}, true},
      {{QUrl::fromLocalFile("/data/a.sim"), QUrl::fromLocalFile("/data/b.sim")}, false},
      {{QUrl("https://example.com/site.sim")}, false},
  };
  // The background, and the text boxes, which would otherwise take the
  // file's name as text.
  QWidget* const targets[] = {&window, window.eInName, window.eOutName, window.Memo1->viewport()};
  for (const Case& c : cases) {
    for (QWidget* target : targets) {
      // Both boxes are filled again for each target, so that a name left by the previous drop
      // cannot pass for the result of this one.
      window.eInName->setText(QStringLiteral("/before.sim"));
      window.eOutName->setText(QStringLiteral("/before.shp"));
      QMimeData data;
      data.setUrls(c.urls);
      // The same data is offered as text too, which a line edit accepts by itself. A box that
      // handled the drop its own way would insert the URL as text and fail the checks below.
      data.setText(c.urls.front().toString());
      QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(target, &enter);
      EXPECT_EQ(enter.isAccepted(), c.taken) << c.urls.front().toString().toStdString();
      // Sent even when the enter event was refused, so the drop handler has to refuse the wrong
      // data by itself as well.
      QDropEvent drop(QPointF(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(target, &drop);
      EXPECT_EQ(window.eInName->text(), c.taken ? "/data.old/site" : "/before.sim");
      EXPECT_EQ(window.eOutName->text(), c.taken ? "/data.old/site.shp" : "/before.shp");
    }
  }
  EXPECT_EQ(window.Memo1->toPlainText(), QStringLiteral("開始"));
  EXPECT_TRUE(answerer_.notices.isEmpty());  // a drop starts no run
  EXPECT_FALSE(std::filesystem::exists(settings_));
}

TEST_F(WindowTest, BrowsingSetsTheBoxesAndRemembersEachDialogsChoice) {
  TVastrelF window(Settings());
  window.eOutName->setText(QStringLiteral("/chosen/before.shp"));
  // Used up in click order: input, output cancelled, output, input. The save dialog at the end
  // finds the queue empty and is cancelled too.
  answerer_.answers = {"/data.old/site", std::nullopt, "/out/result", "/data/表.sim"};
  window.Button1->click();
  EXPECT_EQ(window.eInName->text(), QStringLiteral("/data.old/site"));
  // Browsing for an input replaces the output as well, even the name /chosen/before.shp that was
  // set beforehand.
  EXPECT_EQ(window.eOutName->text(), QStringLiteral("/data.old/site.shp"));
  window.Button2->click();  // cancelled: nothing changes
  EXPECT_EQ(window.eOutName->text(), QStringLiteral("/data.old/site.shp"));
  window.Button2->click();
  EXPECT_EQ(window.eOutName->text(), QStringLiteral("/out/result"));
  window.Button1->click();
  EXPECT_EQ(window.eInName->text(), QStringLiteral("/data/表.sim"));
  EXPECT_EQ(window.eOutName->text(), QStringLiteral("/data/表.shp"));

  // With the output box empty, the save dialog opens in the input's folder.
  window.eOutName->clear();
  window.Button2->click();  // cancelled

  EXPECT_EQ(answerer_.open_titles, QStringList({"SIMA File", "SIMA File"}));
  // Each dialog opens in the folder of its box's name (the input's for an
  // empty output box), with its own last choice, never the boxes' names.
  EXPECT_EQ(answerer_.last_choices,
            std::vector<std::string>({"", "", "", "/data.old/site", "/out/result"}));
  EXPECT_EQ(answerer_.open_start_folders, std::vector<std::string>({"", "/data.old"}));
  // The first two save dialogs start in /data.old, the folder of /data.old/site.shp in the output
  // box. For the third the box is empty, so the folder comes from the input /data/表.sim.
  EXPECT_EQ(answerer_.save_start_folders,
            std::vector<std::string>({"/data.old", "/data.old", "/data"}));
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
  TVastrelF window(Settings());
  struct Step {
    const char* what;
    std::function<void()> act;
    QString input, output;
  };
  // The steps build on one another in a single window, so their order matters. After /d/y.sim is
  // pasted the cursor stands at its end, and typing z gives /d/y.simz; when the output is emptied
  // later, it follows that name with the whole extension replaced, as /d/y.shp. A step inserted in
  // between changes what the later ones must expect.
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
         // Queued within the step, just before its click, so that the answer cannot be taken by
         // the dialog of another step.
         answerer_.answers = {"/saved/there"};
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
         answerer_.answers = {"/f/v.sim"};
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
  // Neither editing nor browsing saves anything; only starting a conversion writes the settings.
  EXPECT_FALSE(std::filesystem::exists(settings_));
}

// Names loaded at the start follow when the output is the input's own.
TEST_F(WindowTest, LoadedOutputFollowsOnlyWhenItIsTheInputsOwn) {
  struct Case {
    std::string output;
    QString after_typing;
  };
  // Typing 2 after /a/site makes the input /a/site2.sim. The output /a/site.shp is what that input
  // gives by itself, so it follows; an empty one follows too; /b/out.shp was chosen and stays.
  const Case cases[] = {
      {"/a/site.shp", "/a/site2.shp"}, {"", "/a/site2.shp"}, {"/b/out.shp", "/b/out.shp"}};
  for (const Case& c : cases) {
    SaveSettings(settings_, {"/a/site.sim", c.output});
    TVastrelF window(Settings());
    // An empty output is shown as loaded and is filled only by the first edit of the input.
    EXPECT_EQ(window.eOutName->text().toStdString(), c.output);
    // Seven characters make up /a/site, so the cursor stands just before .sim and the digit goes
    // into the name, not the extension.
    window.eInName->setCursorPosition(7);
    Type(window.eInName, "2");
    EXPECT_EQ(window.eOutName->text(), c.after_typing) << c.output;
  }
}

// A name unpacked from a Windows archive is Shift_JIS bytes, not UTF-8: each
// way of choosing the input shows it readably and converts that very file.
TEST_F(WindowTest, ShiftJisNamedFileIsShownReadablyAndConverted) {
  // The second byte of 表 equals a backslash, so code that treats that byte as a path separator or
  // an escape would split or alter the name. The string is used as plain bytes for the file, and
  // shown_input is what those bytes must look like in the box.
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
         // The argument is passed on as bytes. Turning it into a QString as UTF-8 on the way would
         // replace the bytes that do not decode, and the file would no longer be found.
         window.TakeInputFile(*InputFileArgument({"vastrel", input}));
       }},
      {"open dialog",
       [&](TVastrelF& window) {
         answerer_.answers = {input};
         window.Button1->click();
       }},
      {"drop",
       [&](TVastrelF& window) {
         QMimeData data;
         // Each byte outside the plain URL characters is percent-encoded, with the slashes kept,
         // so 表 travels as its two Shift_JIS bytes rather than as UTF-8.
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
    answerer_.notices.clear();
    // Each way starts without saved names. Removing a file that is not there is no error, so the
    // first round needs no special case.
    std::filesystem::remove(settings_);
    for (const std::string& file : testing::ListFiles(folder_.Root())) {
      // Only the input is kept. Layers left by the previous way would make the window ask before
      // replacing them, since the settings that named this input are gone, and the fake fails on a
      // question without a reply.
      if (folder_.Path(file) != input) std::filesystem::remove(folder_.Path(file));
    }
    {
      TVastrelF window(Settings());
      way.choose(window);
      EXPECT_EQ(window.eInName->text(), shown_input);
      EXPECT_EQ(window.eOutName->text(), shown_output);
      window.Button3->click();
      EXPECT_EQ(answerer_.notices, QStringList({"変換終了"}));
      EXPECT_EQ(LogLines(window)[1], QStringLiteral("開始: ") + shown_input);
    }
    // The layers are named with the input's original bytes, not with the readable form in the
    // boxes. The input itself is added, since the whole folder is listed, and the sorting lets the
    // two lists be compared.
    std::vector<std::string> expected = testing::OutputFileNames(base);
    expected.push_back(base + ".sim");
    std::ranges::sort(expected);
    std::vector<std::string> files = testing::ListFiles(folder_.Root());
    std::ranges::sort(files);
    EXPECT_EQ(files, expected);
    EXPECT_EQ(LoadSettings(settings_).input, input);
    EXPECT_EQ(LoadSettings(settings_).output, folder_.Path(base + ".shp"));

    // The next start shows the names readably and converts them again.
    TVastrelF next(Settings());
    EXPECT_EQ(next.eInName->text(), shown_input);
    // Overwrites the layers without a question: the settings name this very input and output. Had
    // the name changed on its way through the settings file, the fake would report an unexpected
    // question here.
    next.Button3->click();
    EXPECT_EQ(answerer_.notices, QStringList({"変換終了", "変換終了"}));
  }
  EXPECT_TRUE(answerer_.errors.isEmpty());
}

// A name whose bytes are neither UTF-8 nor code page 932 is converted all
// the same; the log and the question name it with its bytes escaped.
TEST_F(WindowTest, LogAndQuestionNameUndecodableNamesByTheirBytes) {
  const std::string input = folder_.Path("\xFF\xFE.sim");
  testing::WriteBytes(input, "A01,1,P,1,2,3\r\n");
  const QString escaped = QString::fromStdString(folder_.Path("\\xFF\\xFE"));
  TVastrelF window(Settings());
  window.TakeInputFile(input);
  window.Button3->click();
  // Element 0 is the start line, so the two lines taken are the input and the output of the first
  // run.
  EXPECT_EQ(LogLines(window).mid(1, 2),
            QStringList({"開始: " + escaped + ".sim", "出力: " + escaped + ".shp"}));
  EXPECT_TRUE(std::filesystem::exists(folder_.Path("\xFF\xFE_sym.dbf")));

  // Its layers, made from another input, are named so in the question.
  window.TakeInputFile(WriteInput("A01,1,P,1,2,3\r\n"));
  // SetName takes the file's bytes, whereas setText takes what is shown and could not express
  // these two.
  window.eOutName->SetName(folder_.Path("\xFF\xFE.shp"));
  answerer_.replies = {false};
  window.Button3->click();
  // A single question for two clicks: the first run found no layers to replace. The second was
  // declined, which is why there is still just one notice.
  EXPECT_EQ(answerer_.questions, QStringList({"既存の " + escaped + ".shp を上書きしますか"}));
  EXPECT_EQ(answerer_.notices, QStringList({"変換終了"}));
  EXPECT_TRUE(answerer_.errors.isEmpty());
}

TEST_F(WindowTest, FileOnTheCommandLineIsTheInput) {
  SaveSettings(settings_, {"/last/in.sim", "/last/out.shp"});
  const std::string saved = testing::ReadBytes(settings_);
  const QString here = QDir::currentPath();
  struct Case {
    std::vector<std::string> arguments;
    QString input, output;
  };
  // Without an argument the saved names are shown; a file given replaces both, and the saved
  // output does not survive beside it. A relative name is completed with the current folder. After
  // -- a name that begins with a dash is a file, not an option.
  const Case cases[] = {
      {{"vastrel"}, "/last/in.sim", "/last/out.shp"},
      {{"vastrel", "/data/表.SIM"}, "/data/表.SIM", "/data/表.shp"},
      {{"vastrel", "/data.old/site"}, "/data.old/site", "/data.old/site.shp"},
      {{"vastrel", "survey/site.sim"}, here + "/survey/site.sim", here + "/survey/site.shp"},
      {{"vastrel", "--", "-site.sim"}, here + "/-site.sim", here + "/-site.shp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    TVastrelF window(Settings());
    if (const std::optional<std::string> file = InputFileArgument(c.arguments)) {
      window.TakeInputFile(*file);
    }
    EXPECT_EQ(window.eInName->text(), c.input);
    EXPECT_EQ(window.eOutName->text(), c.output);
    EXPECT_EQ(window.Memo1->toPlainText(), QStringLiteral("開始"));
  }
  // Compared byte for byte after all the cases: taking a file from the command line changes the
  // boxes only, so a window closed without converting leaves the last conversion's names.
  EXPECT_EQ(testing::ReadBytes(settings_), saved);

  // Converting then writes the layers beside the file.
  const std::string input = WriteInput("A01,1,P,1,2,3\r\n");
  TVastrelF window(Settings());
  // Dereferenced without a check because a file was given; for the program's name alone the result
  // is empty.
  window.TakeInputFile(*InputFileArgument({"vastrel", input}));
  window.Button3->click();
  EXPECT_EQ(OutputFiles(), testing::OutputFileNames("site"));
  EXPECT_EQ(answerer_.notices, QStringList({"変換終了"}));
}

TEST_F(WindowTest, ConvertSavesConvertsLogsAndNotifies) {
  // Three points and one closed lot: the last field of D00 is 1 for a closed lot, counted among
  // the 画地面, and 2 for an open one, counted among the 画地線. The log must therefore show 1, 0 and 3.
  const std::string input = WriteInput(
      "A01,1,P,0,0,0\r\nA01,2,Q,0,1,0\r\nA01,3,R,1,1,0\r\n"
      "D00,1,L,1\r\nB01,1\r\nB01,2\r\nB01,3\r\nD99\r\n");
  const std::string output = folder_.Path("out.shp");
  TVastrelF window(Settings());
  window.eInName->setText(QString::fromStdString(input));
  window.eOutName->setText(QString::fromStdString(output));
  window.Button3->click();
  // The second run replaces the layers of the first without asking, because input and output are
  // those of the last conversion; no reply is queued, so a question would fail the test.
  window.Button3->click();

  const StoredSettings saved = LoadSettings(settings_);
  EXPECT_EQ(saved.input, input);
  EXPECT_EQ(saved.output, output);
  EXPECT_EQ(OutputFiles(), testing::OutputFileNames("out"));
  // Each run names its input, its output and the coordinate system.
  const QStringList run = {QStringLiteral("開始: ") + QString::fromStdString(input),
                           QStringLiteral("出力: ") + QString::fromStdString(output),
                           "座標系: なし (.prj なし)",
                           "画地面数:1",
                           "画地線数:0",
                           "座標データ数:3",
                           "終了"};
  // The start line appears once per window and the log is added to, so the second run's seven
  // lines follow those of the first.
  EXPECT_EQ(LogLines(window), QStringList({"開始"}) + run + run);
  EXPECT_EQ(answerer_.notices, QStringList({"変換終了", "変換終了"}));
  EXPECT_TRUE(answerer_.errors.isEmpty());

  // The next start shows the names of the last conversion.
  TVastrelF next(Settings());
  EXPECT_EQ(next.eInName->text().toStdString(), input);
  EXPECT_EQ(next.eOutName->text().toStdString(), output);
  EXPECT_EQ(next.Memo1->toPlainText(), QStringLiteral("開始"));
}

// Layers that the last conversion did not make from this input into this
// output are replaced only when the user says so.
TEST_F(WindowTest, ReplacingLayersOfAnotherInputAsksFirst) {
  const std::string input = WriteInput("A01,1,P,1,2,3\r\n");
  const std::string other = folder_.Path("other.sim");
  const std::string output = folder_.Path("out.shp");
  struct Case {
    const char* what;
    std::optional<StoredSettings> last;  // the settings file; none: no file
    const char* existing;                // a file beside the input; nullptr: none
    std::optional<bool> reply;           // to the question; none: not asked
  };
  // One layer file is enough to ask, whichever of the nine it is, and it counts only when the last
  // conversion differs in its input or in its output, or is not known at all. A .prj by itself is
  // no layer, so the run goes ahead. The cases that ask cover both replies, the others leave the
  // reply empty.
  const Case cases[] = {
      {"another input, はい", StoredSettings{other, output}, "out.shp", true},
      {"another input, いいえ", StoredSettings{other, output}, "out.shp", false},
      {"this input into another output", StoredSettings{input, folder_.Path("else.shp")}, "out.dbf",
       false},
      {"the lines' index only", StoredSettings{other, output}, "out_lin.shx", false},
      {"the points' table only", StoredSettings{other, output}, "out_sym.dbf", false},
      {"no settings file yet", std::nullopt, "out.shp", false},
      {"the same input into the same output", StoredSettings{input, output}, "out.shp", {}},
      {"no layer file, a .prj only", StoredSettings{other, output}, "out.prj", {}},
      {"nothing there", StoredSettings{other, output}, nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the input alone; OutputFiles does not list site.sim, so the input
    // survives this.
    for (const std::string& file : OutputFiles()) std::filesystem::remove(folder_.Path(file));
    std::filesystem::remove(settings_);
    if (c.last) SaveSettings(settings_, *c.last);
    if (c.existing) testing::WriteBytes(folder_.Path(c.existing), "earlier");
    // Taken before the window exists, with the placed file's content included, so that a declined
    // run can be shown to have changed nothing at all.
    const std::map<std::string, std::string> before = testing::FolderContent(folder_.Root());
    const std::optional<std::string> settings_before =
        c.last ? std::optional(testing::ReadBytes(settings_)) : std::nullopt;
    answerer_.questions.clear();
    answerer_.notices.clear();
    // Queued only where a question is due. Where none is, the queue is empty and an unexpected
    // question fails the test by itself.
    if (c.reply) answerer_.replies = {*c.reply};

    TVastrelF window(Settings());
    window.eInName->setText(QString::fromStdString(input));
    window.eOutName->setText(QString::fromStdString(output));
    window.Button3->click();

    EXPECT_EQ(answerer_.questions, c.reply
                                       ? QStringList({QStringLiteral("既存の %1 を上書きしますか")
                                                          .arg(QString::fromStdString(output))})
                                       : QStringList());
    // A case that is not asked runs just as one answered はい does, hence true when there is no
    // reply.
    const bool ran = c.reply.value_or(true);
    if (ran) {
      EXPECT_EQ(answerer_.notices, QStringList({"変換終了"}));
      // The start line and the seven lines of one run: input, output, coordinate system, three
      // counts and the end.
      EXPECT_EQ(LogLines(window).size(), 8);
      EXPECT_EQ(LoadSettings(settings_).input, input);
      EXPECT_EQ(LoadSettings(settings_).output, output);
    } else {
      // Declined: nothing runs, nothing is saved, the log stays as it was.
      EXPECT_TRUE(answerer_.notices.isEmpty());
      EXPECT_EQ(LogLines(window), QStringList({"開始"}));
      EXPECT_TRUE(testing::FolderContent(folder_.Root()) == before);
      // With no settings file before, there must be none after either: the question comes before
      // anything is saved.
      EXPECT_EQ(std::filesystem::exists(settings_), settings_before.has_value());
      if (settings_before) {
        EXPECT_EQ(testing::ReadBytes(settings_), *settings_before);
      }
    }
  }
  EXPECT_TRUE(answerer_.errors.isEmpty());
}

// The encoding chosen reaches the run, the settings file (its own key in
// the section of the zone) and the next start.
TEST_F(WindowTest, EncodingIsChosenPassedToTheRunAndKept) {
  // 東京駅 in EUC-JP; read as Shift_JIS it is half-width katakana.
  const std::string input = WriteInput("A01,1,\xC5\xEC\xB5\xFE\xB1\xD8,1,2,3\r\n");
  const std::string output = folder_.Path("out.shp");
  const std::string key = "\x95\xB6\x8E\x9A\x83\x52\x81\x5B\x83\x68=";  // 文字コード=
  struct Case {
    const char* chosen;
    const char* stored;  // the key's value; nullptr: no key
    std::string name;    // the point's name in its table (Shift_JIS)
  };
  // Read as EUC-JP, the name is converted to Shift_JIS; read as Shift_JIS, its six bytes are
  // stored unchanged; as UTF-8 none of them decodes, which gives six 〓. 自動 gives the same bytes as
  // Shift_JIS here. It comes last because it has no key: the UTF-8 case before it has stored one,
  // which this run must remove.
  const Case cases[] = {
      {"EUC-JP", "EUC-JP", "\x93\x8C\x8B\x9E\x89\x77"},  // 東京駅
      {"Shift_JIS", "Shift_JIS", "\xC5\xEC\xB5\xFE\xB1\xD8"},
      {"UTF-8", "UTF-8", "\x81\xAC\x81\xAC\x81\xAC\x81\xAC\x81\xAC\x81\xAC"},  // 〓 for each byte
      {"自動", nullptr, "\xC5\xEC\xB5\xFE\xB1\xD8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    {
      TVastrelF window(Settings());
      QStringList choices;
      for (int i = 0; i < window.cbEncoding->count(); ++i)
        choices << window.cbEncoding->itemText(i);
      EXPECT_EQ(choices, QStringList({"自動", "Shift_JIS", "UTF-8", "EUC-JP"}));
      window.eInName->setText(QString::fromStdString(input));
      window.eOutName->setText(QString::fromStdString(output));
      window.cbEncoding->setCurrentText(QString::fromUtf8(c.chosen));
      window.Button3->click();
      const QStringList log = LogLines(window);
      // The log names the encoding only when one was chosen; with 自動 there is no such line.
      EXPECT_EQ(log.contains(QStringLiteral("文字コード: %1").arg(QString::fromUtf8(c.chosen))),
                c.stored != nullptr);
    }
    const testing::Layer points = testing::ReadLayer(folder_.Path("out_sym"));
    ASSERT_EQ(points.cells.size(), 1u);
    // Column 1 holds the point's name. The cell is padded to the column's fixed width, so the
    // blanks are taken off before comparing.
    EXPECT_EQ(testing::Trimmed(points.cells[0][1]), c.name);
    const std::string settings = testing::ReadBytes(settings_);
    const size_t line = settings.find(key);
    EXPECT_EQ(line == std::string::npos, c.stored == nullptr);
    if (c.stored != nullptr) {
      // Compares everything from the key to the end of the file, so it also shows that the key is
      // the last line, is ended by CR LF and has nothing after it.
      EXPECT_EQ(settings.substr(line + key.size()), std::string(c.stored) + "\r\n");
      // In the section of the zone, 変換後.
      EXPECT_LT(settings.find("[\x95\xCF\x8A\xB7\x8C\xE3]"), line);
    }
    TVastrelF next(Settings());
    EXPECT_EQ(next.cbEncoding->currentText(), QString::fromUtf8(c.chosen));
  }

  // A value written by hand counts in any letter case; an unknown one is 自動.
  const std::pair<const char*, const char*> hand_written[] = {{"euc-jp", "EUC-JP"},
                                                              {"latin-1", "自動"}};
  for (const auto& [value, shown] : hand_written) {
    // The file holds just this section and key, with no names, as someone could write it in an
    // editor. Matching ignores case, so euc-jp selects EUC-JP, while latin-1 is no choice and
    // falls back to 自動 without an error.
    testing::WriteBytes(settings_, "[\x95\xCF\x8A\xB7\x8C\xE3]\r\n" + key + value + "\r\n");
    TVastrelF window(Settings());
    EXPECT_EQ(window.cbEncoding->currentText(), QString::fromUtf8(shown)) << value;
  }
  EXPECT_TRUE(answerer_.errors.isEmpty());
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
  TVastrelF window(Settings());
  for (FileNameEdit* box : {window.eInName, window.eOutName}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.pasted.toStdString());
      // The input is reset first, because the output may follow it; the box under test then gets
      // its own old name, which the paste has to replace completely.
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
  TVastrelF run(Settings());
  PasteOver(run.eInName, QString::fromStdString(input) + "\n");
  // The output is derived from the cleaned name; with the line end still on it, the extension
  // would not have been recognised as .sim alone.
  EXPECT_EQ(run.eOutName->Name(), folder_.Path("site.shp"));
  run.Button3->click();
  EXPECT_EQ(answerer_.notices, QStringList({"変換終了"}));
  EXPECT_EQ(LoadSettings(settings_).input, input);
  EXPECT_TRUE(answerer_.errors.isEmpty());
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
  // A position below zero counts from the end: for a name ending in site.sim, -1 is before the
  // final m, so x gives site.sixm. Positions count UTF-16 units as QLineEdit does, not bytes.
  const auto at = [](int position, const QString& text) {
    return [=](QLineEdit* box) {
      box->setCursorPosition(position < 0 ? box->text().size() + position : position);
      Type(box, text);
    };
  };
  // In /d/表一 position 5 is just after 一, as the text has five characters though the name has seven
  // bytes. What is typed is added as UTF-8, so 二 becomes E4 BA 8C next to Shift_JIS bytes that
  // stay as they were; converting the whole name to one encoding would point to another folder.
  // The character beyond 16 bits takes two units, so 5 is just after it too.
  const Case cases[] = {
      {"typed before the last character", folder + "/site.sim", at(-1, "x"), folder + "/site.sixm"},
      {"typed in the folder", folder + "/site.sim", at(5, "二"), folder + "\xE4\xBA\x8C/site.sim"},
      {"a character of the folder deleted", folder + "/site.sim",
       [](QLineEdit* box) {
         // Deletes 一, which is one character on the screen but two bytes in the name. Both must
         // go, leaving 95 5C.
         box->setCursorPosition(5);
         box->backspace();
       },
       "/d/\x95\x5C/site.sim"},
      {"the file's name replaced", folder + "/site.sim",
       [](QLineEdit* box) {
         // Six characters come before the file's name, /d/表一/, and the next four are site. Typing
         // replaces the selection and leaves the extension.
         box->setSelection(6, 4);
         Type(box, "新");
       },
       folder + "/\xE6\x96\xB0.sim"},
      {"a byte that does not decode", "/d/\xFF\x95\x5C/a.sim", at(-4, "b"),
       "/d/\xFF\x95\x5C/ab.sim"},
      {"UTF-8 with a character beyond 16 bits", "/d/\xF0\x9F\x93\x81/a.sim", at(5, "x"),
       "/d/\xF0\x9F\x93\x81x/a.sim"},
  };
  TVastrelF window(Settings());
  for (const Case& c : cases) {
    // Sets the name afresh for each case, so that bytes kept from the previous edit play no part.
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
  // Four characters back from the end is just before .shp, so the output becomes site2.shp. The
  // check on site2_sym.dbf finds it only if the folder's bytes came through the edit intact.
  window.eOutName->setCursorPosition(window.eOutName->text().size() - 4);
  Type(window.eOutName, "2");
  window.Button3->click();
  EXPECT_EQ(answerer_.notices, QStringList({"変換終了"}));
  EXPECT_TRUE(std::filesystem::exists(sjis_folder + "/site2_sym.dbf"));
  EXPECT_TRUE(answerer_.errors.isEmpty());
}

TEST_F(WindowTest, CoordinateSystemIsChosenSavedAndLoaded) {
  const std::string input = WriteInput("A01,1,P,1,2,3\r\n");
  const std::string output = folder_.Path("out.shp");
  {
    TVastrelF window(Settings());
    EXPECT_EQ(window.cbZone->currentText(), QStringLiteral("なし"));
    // なし and the nineteen zones. Index 0 is なし, so an index equals its zone's number: 9 is IX and
    // 19 is XIX.
    EXPECT_EQ(window.cbZone->count(), 20);
    EXPECT_EQ(window.cbZone->itemText(9), QStringLiteral("第 IX 系 (JGD2011)"));
    EXPECT_EQ(window.cbDatum->currentText(), QStringLiteral("JGD2011"));
    QStringList datums;
    for (int i = 0; i < window.cbDatum->count(); ++i) datums << window.cbDatum->itemText(i);
    EXPECT_EQ(datums, QStringList({"JGD2011", "JGD2000", "日本測地系 (Tokyo)"}));
    window.cbDatum->setCurrentIndex(2);
    // Another datum rewrites the zones' captions at once, though no zone is selected yet.
    EXPECT_EQ(window.cbZone->itemText(9), QStringLiteral("第 IX 系 (日本測地系)"));
    window.eInName->setText(QString::fromStdString(input));
    window.eOutName->setText(QString::fromStdString(output));
    // The zone is chosen while 日本測地系 is selected and the datum is changed afterwards: the
    // selection must survive the renaming of the entries.
    window.cbZone->setCurrentIndex(19);
    window.cbDatum->setCurrentText(QStringLiteral("JGD2000"));
    // The zone stays when the datum changes.
    EXPECT_EQ(window.cbZone->currentText(), QStringLiteral("第 XIX 系 (JGD2000)"));
    window.Button3->click();
    // The codes of JGD2000 run from 2443 for zone I, so zone XIX is 2443 + 18 = 2461. The line is
    // the fourth of the log, after the start line, the input and the output.
    EXPECT_EQ(LogLines(window)[3], QStringLiteral("座標系: 第 XIX 系 (JGD2000), EPSG:2461"));
  }
  EXPECT_EQ(LoadSettings(settings_).epsg_code, 2461);
  EXPECT_NE(testing::ReadBytes(settings_).find("\x8D\xC0\x95\x57\x8C\x6E=EPSG:2461\r\n"),
            std::string::npos);  // 座標系
  // With a coordinate system there are fifteen files: nine of the layers, three .cpg and three
  // .prj.
  EXPECT_EQ(OutputFiles(), testing::OutputFileNames("out", /*with_prj=*/true));
  EXPECT_EQ(testing::ReadBytes(folder_.Path("out_sym.prj")), EsriWktForEpsg(2461));

  // The next start shows it; "なし" removes the key and the .prj files.
  TVastrelF next(Settings());
  EXPECT_EQ(next.cbZone->currentText(), QStringLiteral("第 XIX 系 (JGD2000)"));
  next.cbZone->setCurrentIndex(0);
  next.Button3->click();
  // The whole file as bytes, in Shift_JIS: a section for the input and one for the output, each
  // with its file name. Comparing all of it shows that the key of the coordinate system is gone,
  // not left with an empty value.
  const std::string names_only =
      "[\x95\xCF\x8A\xB7\x91\x4F]\r\n\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC=" + input +
      "\r\n[\x95\xCF\x8A\xB7\x8C\xE3]\r\n\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC=" + output +
      "\r\n";
  EXPECT_EQ(testing::ReadBytes(settings_), names_only);
  // The .prj files of the earlier run must be deleted, not merely left unwritten: kept beside the
  // new layers, they would still claim zone XIX for them.
  EXPECT_EQ(OutputFiles(), testing::OutputFileNames("out"));
  EXPECT_EQ(answerer_.notices, QStringList({"変換終了", "変換終了"}));
  EXPECT_TRUE(answerer_.errors.isEmpty());

  // A code of no zone, written by hand, shows as "なし".
  testing::WriteBytes(settings_, names_only.substr(0, names_only.size() - 2) +
                                     "\r\n\x8D\xC0\x95\x57\x8C\x6E=EPSG:4326\r\n");
  TVastrelF third(Settings());
  EXPECT_EQ(third.cbZone->currentIndex(), 0);
}

// Warnings come before the counts of their run: the first 20, then a line
// that counts the rest. The completion box counts them all, and the log
// shows its newest line even when the user had scrolled up.
TEST_F(WindowTest, WarningsGoToTheLogBeforeTheCountsAndIntoTheNotice) {
  struct Case {
    int undefined_vertices;
    const char* more;  // nullptr: no such line
  };
  // The first run fills the log box beyond its height.
  const Case cases[] = {{1000, "警告はほかに 980 件あります"},
                        {21, "警告はほかに 1 件あります"},
                        {20, nullptr},
                        {1, nullptr}};
  TVastrelF window(Settings());
  window.show();
  QScrollBar* scroll = window.Memo1->verticalScrollBar();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.undefined_vertices);
    // An open lot whose vertices name points that no A01 line defines, so each B01 line brings one
    // warning.
    std::string survey = "D00,1,L,2\r\n";
    for (int v = 0; v < c.undefined_vertices; ++v)
      survey += "B01," + std::to_string(v + 1) + "\r\n";
    survey += "D99\r\n";
    const std::string input = WriteInput(survey);
    window.eInName->setText(QString::fromStdString(input));
    window.eOutName->setText(QString::fromStdString(folder_.Path("out.shp")));
    // Scrolls to the top, as a user reading earlier lines would; otherwise the log might show its
    // end merely because it was there before.
    scroll->setValue(0);
    // The window and its log are kept for all the cases, so only the lines added from here on
    // belong to this run.
    const qsizetype earlier_lines = LogLines(window).size();
    window.Button3->click();

    QStringList expected = {
        QStringLiteral("開始: ") + QString::fromStdString(input),
        QStringLiteral("出力: ") + QString::fromStdString(folder_.Path("out.shp")),
        "座標系: なし (.prj なし)"};
    for (int v = 0; v < std::min(c.undefined_vertices, 20); ++v) {
      expected << QStringLiteral(
                      "警告: %1 行目: 点番号 %2 の点は A01 で定義されていません: "
                      "画地の頂点から外しました")
                      .arg(v + 2)
                      .arg(v + 1);
    }
    if (c.more != nullptr) expected << QString::fromUtf8(c.more);
    // The lot is counted although all its vertices were dropped, and the counts follow the
    // warnings.
    expected << "画地面数:0"
             << "画地線数:1"
             << "座標データ数:0"
             << "終了";
    EXPECT_EQ(LogLines(window).mid(earlier_lines), expected);
    EXPECT_EQ(answerer_.notices,
              QStringList(
                  {QStringLiteral("変換終了\n警告 %1 件 (ログを参照)").arg(c.undefined_vertices)}));
    answerer_.notices.clear();
    // The log is laid out again and scrolled in the event loop. Before that, the scroll bar's
    // range may be the old one.
    QApplication::processEvents();
    // With a maximum of 0 the next comparison would hold without any scrolling, so the log has to
    // be longer than its box.
    EXPECT_GT(scroll->maximum(), 0);
    EXPECT_EQ(scroll->value(), scroll->maximum());
    EXPECT_TRUE(scroll->isVisible());
  }
  EXPECT_TRUE(answerer_.errors.isEmpty());
}

// On a fresh window's first run, the scroll bar that the wrapped warnings
// bring narrows the log and wraps its lines again: the last line still shows.
TEST_F(WindowTest, LogShowsItsLastLineAfterTheFirstRunWhoseWarningsWrap) {
  for (const int warnings : {4, 6, 8}) {
    SCOPED_TRACE(warnings);
    std::string survey = "D00,1,L,2\r\n";
    for (int v = 0; v < warnings; ++v) survey += "B01," + std::to_string(v + 1) + "\r\n";
    survey += "D99\r\n";
    // A new window for each number of warnings, since only a window whose log has not yet
    // overflowed can gain its scroll bar during the run.
    TVastrelF window(Settings());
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

TEST_F(WindowTest, ErrorsAreShownAndTheEarlierOutputStays) {
  struct Case {
    std::string survey;                // written to other.sim
    std::optional<std::string> input;  // the input box; none: other.sim
    std::string output;                // the output box
    QString shown;
    // Whether the run asks before replacing out.shp (answered はい): the last
    // conversion was of another input or into another output.
    bool asked;
  };
  const std::string missing = folder_.Path("missing.sim");
  const std::string out = folder_.Path("out.shp");
  // Whether a case asks depends on the one before. The first differs from the setup's input, so it
  // asks; its names are saved before the run fails, so the second, again with other.sim and
  // out.shp, does not. The empty names fail without a question. The last names the output itself
  // as the input.
  const Case cases[] = {
      {"A01,x,P,1,2,3\r\n", {}, out, "1 行目 A01 の点番号: 'x' は整数ではありません.", true},
      {"A01,1,P,1,2,3\r\nD00,1,L,1\r\nB01,1\r\nB01,y\r\n",
       {},
       out,
       "4 行目 B01 の点番号: 'y' は整数ではありません.",
       false},
      {"", missing, out,
       QString::fromStdString(missing) + " を開けません: ファイルが見つかりません.", true},
      {"", "", out, "入力ファイル名が空です.", false},
      {"A01,1,P,1,2,3\r\n", {}, "", "出力ファイル名が空です.", false},
      {"A01,1,P,1,2,3\r\n", out, out,
       QString::fromStdString("入力ファイル " + out + " は出力ファイル " + out +
                              " と同じファイルです."),
       true},
  };
  TVastrelF window(Settings());
  // The output of an earlier run, which no failed run may touch.
  window.eInName->setText(
      QString::fromStdString(WriteInput("A01,1,P,1,2,3\r\nD00,1,L,1\r\nB01,1\r\nD99\r\n")));
  window.eOutName->setText(QString::fromStdString(out));
  window.Button3->click();
  const QStringList notices = {"変換終了\n警告 1 件 (ログを参照)"};  // a lot of one vertex
  // Stops here if the setup failed: without earlier layers the comparisons below would have
  // nothing to protect.
  ASSERT_EQ(answerer_.notices, notices);
  // Taken before other.sim is written, so that file has to be left out of each later comparison.
  const std::map<std::string, std::string> earlier = testing::FolderContent(folder_.Root());
  QStringList log = LogLines(window);
  EXPECT_EQ(log.back(), QStringLiteral("終了"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown.toStdString());
    answerer_.errors.clear();
    answerer_.questions.clear();
    if (c.asked) answerer_.replies = {true};
    // Written for each case, even one that reads another input; an empty survey just gives an
    // empty file.
    testing::WriteBytes(folder_.Path("other.sim"), c.survey);
    const QString input = QString::fromStdString(c.input.value_or(folder_.Path("other.sim")));
    window.eInName->setText(input);
    window.eOutName->setText(QString::fromStdString(c.output));
    window.Button3->click();
    EXPECT_EQ(answerer_.errors, QStringList({c.shown}));
    EXPECT_EQ(answerer_.questions.size(), c.asked ? 1 : 0);
    // The failure follows its run's first lines, as the box shows it.
    log << QStringLiteral("開始: ") + input
        << QStringLiteral("出力: ") + QString::fromStdString(c.output)
        << QStringLiteral("座標系: なし (.prj なし)") << QStringLiteral("エラー: ") + c.shown;
    std::map<std::string, std::string> files = testing::FolderContent(folder_.Root());
    files.erase("other.sim");
    EXPECT_TRUE(files == earlier) << ::testing::PrintToString(testing::ListFiles(folder_.Root()));
  }
  // Unchanged since the setup: a failed run shows an error box and no completion notice.
  EXPECT_EQ(answerer_.notices, notices);
  EXPECT_EQ(LogLines(window), log);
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
    answerer_.busy_at_boxes.clear();
    TVastrelF window(Settings());
    window.eInName->setText(QString::fromStdString(WriteInput(c.survey)));
    window.eOutName->setText(QString::fromStdString(folder_.Path("out.shp")));
    std::optional<Qt::CursorShape> during_run;
    // Fires when the run's pump first handles events, so it samples the cursor during the
    // conversion. If the pump never ran, or no cursor was set, the optional stays empty and the
    // comparison fails.
    QTimer::singleShot(0, &window, [&] {
      if (const QCursor* cursor = QGuiApplication::overrideCursor()) during_run = cursor->shape();
    });
    window.Button3->click();
    EXPECT_EQ(during_run, Qt::BusyCursor) << c.survey;
    // One box per run, and the busy cursor was already gone when it opened, for a success and for
    // a failure alike.
    EXPECT_EQ(answerer_.busy_at_boxes, QList<bool>({false})) << c.survey;
    // Override cursors form a stack in Qt, so a run that set one more than it restored would show
    // here.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << c.survey;
  }
  EXPECT_EQ(answerer_.notices.size(), 1);
  EXPECT_EQ(answerer_.errors.size(), 1);
}

TEST_F(WindowTest, ErrorBoxAddsAFullStopOnlyAfterBytesAboveIt) {
  // The last character decides: a full stop is 2E, the closing parenthesis 29 and the dash 2D, so
  // none of the three gets one added, while 7 (37) and Japanese text lie above it and do. This
  // also keeps a message that already ends in a full stop from getting two.
  const std::pair<QString, QString> cases[] = {
      {"I/O エラー (6)", "I/O エラー (6)"},
      {"'x' は整数ではありません", "'x' は整数ではありません."},
      {"ends with a dot.", "ends with a dot."},
      {"ends with a dash-", "ends with a dash-"},
      {"ends with 7", "ends with 7."},
  };
  for (const auto& [message, shown] : cases) EXPECT_EQ(ErrorBoxText(message), shown);
}

TEST_F(WindowTest, ReadOnlySettingsFileStopsTheConversion) {
  // The file has to exist before its permissions can be taken away; the names in it are not those
  // of the run.
  SaveSettings(settings_, {"a", "b"});
  ::chmod(settings_.c_str(), 0444);
  const std::string before = testing::ReadBytes(settings_);
  TVastrelF window(Settings());
  window.eInName->setText(QString::fromStdString(WriteInput("A01,1,P,1,2,3\r\n")));
  window.eOutName->setText(QString::fromStdString(folder_.Path("out.shp")));
  window.Button3->click();
  EXPECT_EQ(answerer_.errors,
            QStringList({QString::fromStdString(settings_) + " に書き込めません."}));
  EXPECT_TRUE(answerer_.notices.isEmpty());
  // The settings are saved before the conversion starts, so a failure to save leaves no layer
  // behind.
  EXPECT_TRUE(OutputFiles().empty());
  EXPECT_EQ(testing::ReadBytes(settings_), before);
  EXPECT_EQ(LogLines(window).back(), QStringLiteral("エラー: ") + answerer_.errors.front());
}

TEST_F(WindowTest, ClicksAndCloseDuringARunWaitForItsEnd) {
  std::string survey;
  // Long enough for the pump to be called many times, since it is called along the way while the
  // lines are read.
  for (int n = 1; n <= 2000; ++n) survey += "A01," + std::to_string(n) + ",P,1,2,3\r\n";
  const std::string input = WriteInput(survey);
  TVastrelF window(Settings());
  window.show();
  window.eInName->setText(QString::fromStdString(input));
  window.eOutName->setText(QString::fromStdString(folder_.Path("out.shp")));

  // These arrive through the pump while the run is under way.
  bool ran_during_run = false;
  // Queued before the click that starts the run and handled by the pump inside it. The click below
  // returns only once the run is over, so all of this happens in the middle of it.
  QTimer::singleShot(0, &window, [&] {
    ran_during_run = ConversionRunning();
    window.Button3->click();  // ignored
    // The run works with the names it took at its start. The log and the settings below still name
    // the original input.
    window.eInName->setText(QStringLiteral("/edited/after/start.sim"));
    window.close();  // waits for the run
    // close() returns with the window still open: the request is remembered and carried out after
    // the run.
    EXPECT_TRUE(window.isVisible());
  });
  window.Button3->click();

  EXPECT_TRUE(ran_during_run);
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(answerer_.notices.isEmpty());
  EXPECT_TRUE(answerer_.errors.isEmpty());
  // The waiting line stands between the run's first lines and its counts, where the close was
  // asked for. The click on convert left no trace, so there is one set of counts, and no notice
  // keeps the closing window open.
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
  // Kept by name because QApplication deletes the current style when another is set; a pointer to
  // it would dangle at the end of the test.
  const QString style = QApplication::style()->name();
  // QApplication takes ownership of the style, so it is not deleted here.
  QApplication::setStyle(new IconsOnDialogButtons);
  struct Seen {
    QString caption, text;
    // Starts as true, like button_has_icon, so that a box that was never examined fails the checks
    // for no icon instead of passing them.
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
    // Must be queued before open_box(), which blocks until the box is closed: the timer fires in
    // the box's own event loop, and seen stays alive for as long as that runs.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      seen.caption = box->windowTitle();
      seen.text = box->text();
      seen.has_icon = box->icon() != QMessageBox::NoIcon;
      // Cleared only now that a box has been found; a single button with an icon sets it again.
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
        // Also taken when no button has the caption asked for, so that the box is closed and
        // open_box() can return.
        box->close();
      }
    });
    open_box();
    return seen;
  };

  const Seen notice = show([] { CurrentAnswerer().ShowNotice(QStringLiteral("変換終了")); });
  EXPECT_EQ(notice.caption, QStringLiteral("Vastrel"));
  EXPECT_EQ(notice.text, QStringLiteral("変換終了"));
  EXPECT_FALSE(notice.has_icon);
  EXPECT_EQ(notice.buttons, QStringList({"OK"}));
  EXPECT_FALSE(notice.button_has_icon);
  EXPECT_GE(notice.width, kMessageBoxMinimumWidth);

  const Seen error = show([] { CurrentAnswerer().ShowError(QStringLiteral("I/O エラー (6)")); });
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
    // Starts as the opposite of the expected answer, so the check passes only if Ask really
    // returned it.
    bool said_yes = !answer.yes;
    const Seen question = show(
        [&] {
          said_yes = CurrentAnswerer().Ask(QStringLiteral("既存の /a/out.shp を上書きしますか"));
        },
        answer.press);
    // Closing the box answers no, as いいえ does, so layers are replaced only after an explicit はい.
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

  // The style is shared by the whole application; left in place, it would change the widgets of
  // later tests.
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

}  // namespace
}  // namespace vastrel
