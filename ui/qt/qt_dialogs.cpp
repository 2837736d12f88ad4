#include "ui/qt/qt_dialogs.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTranslator>

namespace vastrel {
namespace {

QString ApplicationTitle() { return QCoreApplication::applicationName(); }

QString Utf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

const QString kAllFiles = QStringLiteral("すべてのファイル (*)");

// Qt's dialog knows names as text: a name that is not UTF-8 does not come
// through it unharmed.
QString DialogText(const std::string& name) {
  return QFile::decodeName(QByteArray::fromStdString(name));
}

// Qt's dialog for several existing files, which lets one typed name through
// that does not exist, as the form tells the user of it itself.
class ExistingFilesOrOneNameDialog final : public QFileDialog {
 public:
  ExistingFilesOrOneNameDialog(QWidget* parent, const QString& title) : QFileDialog(parent, title) {
    setFileMode(QFileDialog::ExistingFiles);
  }

  void accept() override {
    const QStringList files = selectedFiles();
    if (files.size() == 1 && !QFileInfo::exists(files.front())) {
      QDialog::accept();
      return;
    }
    QFileDialog::accept();
  }
};

std::vector<std::string> ChosenNames(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted) return {};
  std::vector<std::string> names;
  for (const QString& file : dialog.selectedFiles()) {
    names.push_back(QFile::encodeName(file).toStdString());
  }
  return names;
}

std::optional<std::string> ChosenName(QFileDialog& dialog) {
  std::vector<std::string> names = ChosenNames(dialog);
  if (names.empty()) return {};
  return std::move(names.front());
}

// Shows a message box, centred on the screen, with plain buttons of the
// given captions (no icons on them); the first is the default. Returns the
// one pressed, or the default when the box is closed otherwise.
QMessageBox::StandardButton ShowBox(
    QMessageBox::Icon icon, const QString& text,
    std::initializer_list<std::pair<QMessageBox::StandardButton, QString>> buttons) {
  QMessageBox box(icon, ApplicationTitle(), text);
  for (const auto& [role, caption] : buttons) {
    QPushButton* button = box.addButton(role);
    button->setText(caption);
    button->setIcon(QIcon());  // some styles put a tick on it
  }
  const QMessageBox::StandardButton first = buttons.begin()->first;
  box.setDefaultButton(first);
  box.setEscapeButton(first);
  // The box sizes itself to its layout: a strut across it keeps it wide.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    grid->addItem(new QSpacerItem(kMessageBoxMinimumWidth, 0), grid->rowCount(), 0, 1,
                  grid->columnCount());
  }
  box.adjustSize();
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = box.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    box.move(frame.topLeft());
  }
  box.exec();
  const QMessageBox::StandardButton pressed = box.standardButton(box.clickedButton());
  return pressed == QMessageBox::NoButton ? first : pressed;
}

void ShowOkBox(QMessageBox::Icon icon, const QString& text) {
  ShowBox(icon, text, {{QMessageBox::Ok, QStringLiteral("OK")}});
}

// Opens `dialog` in `start_folder` unless it is empty, with the file name of
// `last_choice` chosen; without a folder, with `last_choice` itself.
void StartIn(QFileDialog& dialog, const std::string& start_folder, const std::string& last_choice) {
  if (!start_folder.empty()) {
    dialog.setDirectory(DialogText(start_folder));
    if (!last_choice.empty()) dialog.selectFile(QFileInfo(DialogText(last_choice)).fileName());
  } else if (!last_choice.empty()) {
    dialog.selectFile(DialogText(last_choice));
  }
}

}  // namespace

std::vector<std::string> QtFormDialogs::ChooseFilesToOpen(const std::string& title,
                                                          const std::string& last_choice,
                                                          const std::string& start_folder) {
  ExistingFilesOrOneNameDialog dialog(parent_, Utf8(title));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setOption(QFileDialog::ReadOnly, false);
  dialog.setNameFilters({QStringLiteral("SIMA ファイル (*.sim *.SIM)"), kAllFiles});
  StartIn(dialog, start_folder, last_choice);
  return ChosenNames(dialog);
}

std::optional<std::string> QtFormDialogs::ChooseFileToSave(const std::string& last_choice,
                                                           const std::string& start_folder) {
  QFileDialog dialog(parent_);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog.setNameFilters({QStringLiteral("シェープファイル (*.shp)"), kAllFiles});
  StartIn(dialog, start_folder, last_choice);
  return ChosenName(dialog);
}

void QtFormDialogs::ShowNotice(const std::string& text) {
  ShowOkBox(QMessageBox::NoIcon, Utf8(text));
}

void QtFormDialogs::ShowError(const std::string& text) {
  ShowOkBox(QMessageBox::Critical, Utf8(text));
}

bool QtFormDialogs::Ask(const std::string& question) {
  return ShowBox(QMessageBox::Question, Utf8(question),
                 {{QMessageBox::No, QStringLiteral("いいえ")},
                  {QMessageBox::Yes, QStringLiteral("はい")}}) == QMessageBox::Yes;
}

bool InstallQtJapanese(QTranslator& translator) {
  if (!translator.load(QStringLiteral("qtbase_ja"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return false;
  }
  return QCoreApplication::installTranslator(&translator);
}

}  // namespace vastrel
