// The real file dialogs on the offscreen platform, with the user's
// configuration folder ($XDG_CONFIG_HOME) in a temporary folder set before
// Qt starts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QListView>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "testing/test_support.h"
#include "ui/qt/qt_dialogs.h"
#include "ui/qt/qt_settings_folder.h"

namespace vastrel {
namespace {

// Set by main before the tests run and pointing at a local of main, so it stays valid until
// RUN_ALL_TESTS returns.
testing::TempFolder* user_configuration = nullptr;

// Holds copies taken before the dialog is answered, so they can be checked after the dialog is
// gone.
struct SeenDialog {
  QStringList filters;
  QString chosen_filter, folder;
};

// Opens a dialog with `open`, notes what it offers and answers it: with
// `answer` (a full name) when given, else by cancelling.
SeenDialog Answer(const std::function<void()>& open, const QString& answer = QString()) {
  SeenDialog seen;
  // Must be queued before open(), which blocks in the dialog's own event loop; the callback runs
  // inside that loop. The captured locals are still alive then. A failed assertion leaves only the
  // callback, so `seen` stays empty.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    seen = {dialog->nameFilters(), dialog->selectedNameFilter(), dialog->directory().path()};
    if (answer.isEmpty()) {
      dialog->reject();
    } else {
      dialog->selectFile(answer);
      // QFileDialog::accept is a protected slot, so it is called by name through the meta-object.
      QMetaObject::invokeMethod(dialog, "accept");
    }
  });
  open();
  return seen;
}

TEST(FileDialogTest, DialogsOfferTheirFilesFirstAndStartWhereAsked) {
  const TemporaryQtSettings qt_settings;
  testing::TempFolder folder;
  std::vector<std::string> chosen_files;
  const SeenDialog open = Answer(
      [&] {
        // The old name lies in /elsewhere while the last argument names the temporary folder; the
        // check on open.folder below expects the latter to win.
        chosen_files = QtFormDialogs().ChooseFilesToOpen("SIMA File", "/elsewhere/old.sim",
                                                         folder.Root().string());
      },
      QString::fromStdString(folder.Path("site.sim")));
  EXPECT_EQ(open.filters, QStringList({"SIMA ファイル (*.sim *.SIM)", "すべてのファイル (*)"}));
  EXPECT_EQ(open.chosen_filter, open.filters.front());
  EXPECT_EQ(open.folder.toStdString(), folder.Root().string());
  EXPECT_EQ(chosen_files, std::vector<std::string>({folder.Path("site.sim")}));  // need not exist
  std::optional<std::string> chosen;

  // With no answer given, Answer cancels the dialog, hence the nullopt expected below.
  const SeenDialog save = Answer([&] {
    chosen = QtFormDialogs().ChooseFileToSave("/elsewhere/old.shp", folder.Root().string());
  });
  EXPECT_EQ(save.filters, QStringList({"シェープファイル (*.shp)", "すべてのファイル (*)"}));
  EXPECT_EQ(save.chosen_filter, save.filters.front());
  EXPECT_EQ(save.folder.toStdString(), folder.Root().string());
  EXPECT_EQ(chosen, std::nullopt);
}

TEST(FileDialogTest, TheOpenDialogGivesEveryFileChosen) {
  const TemporaryQtSettings qt_settings;
  testing::TempFolder folder;
  testing::WriteBytes(folder.Path("a.sim"), "");
  testing::WriteBytes(folder.Path("b.sim"), "");
  std::vector<std::string> chosen;
  // The user selects every file of the list (Ctrl+A), once the dialog has
  // listed them, and opens them.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* list = dialog->findChild<QListView*>("listView");
    ASSERT_NE(list, nullptr);
    QElapsedTimer waited;
    waited.start();
    // The file model fills in while events are processed, so wait for both rows, at most about 10
    // seconds. After a timeout the selection falls short and the final comparison fails.
    while (list->model()->rowCount(list->rootIndex()) < 2 && waited.elapsed() < 10000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    list->selectAll();
    QMetaObject::invokeMethod(dialog, "accept");
    // A dialog left open would keep ChooseFilesToOpen from returning and hang the test.
    if (dialog->isVisible()) dialog->reject();  // it took no file
  });
  chosen = QtFormDialogs().ChooseFilesToOpen("SIMA File", "", folder.Root().string());
  EXPECT_EQ(chosen, std::vector<std::string>({folder.Path("a.sim"), folder.Path("b.sim")}));
}

TEST(FileDialogTest, QtKeepsItsDialogSettingsOutOfTheUsersFolder) {
  const std::filesystem::path written = user_configuration->Path("QtProject.conf");
  const auto open_and_cancel = [] {
    Answer([] { QtFormDialogs().ChooseFilesToOpen("SIMA File", "", ""); });
  };
  // Left alone, Qt writes them there.
  open_and_cancel();
  // Shows that an unguarded dialog does write here, without which the final check would prove
  // nothing. The file is then removed so that only the guarded dialogs can leave one.
  ASSERT_TRUE(std::filesystem::exists(written));
  std::filesystem::remove(written);
  {
    const TemporaryQtSettings qt_settings;
    open_and_cancel();
    Answer([] { QtFormDialogs().ChooseFileToSave("", ""); });
  }
  // Checked after qt_settings is destroyed, so a file written during its cleanup would count too.
  EXPECT_TRUE(testing::ListFiles(user_configuration->Root()).empty());
}

}  // namespace
}  // namespace vastrel

int main(int argc, char** argv) {
  // Declared before the application and so destroyed after it: the folder still exists while Qt
  // shuts down. It hides the global of the same name, hence the qualified assignment.
  vastrel::testing::TempFolder user_configuration;
  vastrel::user_configuration = &user_configuration;
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(user_configuration.Root().string()));
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
