#include "ui/platform.h"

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
#include <QScreen>
#include <QTranslator>

namespace vastrel {
namespace {

QString ApplicationTitle() { return QCoreApplication::applicationName(); }

const QString kAllFiles = QStringLiteral("すべてのファイル (*)");

// A message box with one plain OK button, centred on the screen.
void ShowBox(QMessageBox::Icon icon, const QString& text) {
  QMessageBox box(icon, ApplicationTitle(), text, QMessageBox::Ok);
  QAbstractButton* ok = box.button(QMessageBox::Ok);
  ok->setText(QStringLiteral("OK"));
  ok->setIcon(QIcon());  // some styles put a tick on it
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
}

// Qt's dialog knows names as text: a name that is not UTF-8 does not come
// through it unharmed.
QString DialogText(const std::string& name) {
  return QFile::decodeName(QByteArray::fromStdString(name));
}

std::optional<std::string> ChosenName(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return QFile::encodeName(dialog.selectedFiles().first()).toStdString();
}

class QtAnswerer final : public Answerer {
 public:
  std::optional<std::string> ChooseFileToOpen(QWidget* parent, const QString& title,
                                              const std::string& last_choice) override {
    QFileDialog dialog(parent, title);
    dialog.setFileMode(QFileDialog::AnyFile);  // a name that does not exist is accepted
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setNameFilters({QStringLiteral("SIMA ファイル (*.sim *.SIM)"), kAllFiles});
    if (!last_choice.empty()) dialog.selectFile(DialogText(last_choice));
    return ChosenName(dialog);
  }

  std::optional<std::string> ChooseFileToSave(QWidget* parent, const std::string& last_choice,
                                              const std::string& start_folder) override {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setNameFilters({QStringLiteral("シェープファイル (*.shp)"), kAllFiles});
    if (!start_folder.empty()) {
      dialog.setDirectory(DialogText(start_folder));
      if (!last_choice.empty()) dialog.selectFile(QFileInfo(DialogText(last_choice)).fileName());
    } else if (!last_choice.empty()) {
      dialog.selectFile(DialogText(last_choice));
    }
    return ChosenName(dialog);
  }

  void ShowNotice(const QString& text) override { ShowBox(QMessageBox::NoIcon, text); }
  void ShowError(const QString& text) override { ShowBox(QMessageBox::Critical, text); }
};

QtAnswerer qt_answerer;
Answerer* current_answerer = &qt_answerer;

}  // namespace

Answerer& CurrentAnswerer() { return *current_answerer; }

ScopedAnswerer::ScopedAnswerer(Answerer& answerer) : previous_(current_answerer) {
  current_answerer = &answerer;
}

ScopedAnswerer::~ScopedAnswerer() { current_answerer = previous_; }

QString ErrorBoxText(const QString& message) {
  const QByteArray bytes = message.toUtf8();
  if (!bytes.isEmpty() && static_cast<unsigned char>(bytes.back()) > '.') {
    return message + QLatin1Char('.');
  }
  return message;
}

bool InstallQtJapanese(QTranslator& translator) {
  if (!translator.load(QStringLiteral("qtbase_ja"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return false;
  }
  return QCoreApplication::installTranslator(&translator);
}

bool TOpenDialog::Execute(QWidget* parent) {
  const std::optional<std::string> chosen =
      CurrentAnswerer().ChooseFileToOpen(parent, Title, FileName);
  if (!chosen) return false;
  FileName = *chosen;
  return true;
}

bool TSaveDialog::Execute(QWidget* parent, const std::string& start_folder) {
  const std::optional<std::string> chosen =
      CurrentAnswerer().ChooseFileToSave(parent, FileName, start_folder);
  if (!chosen) return false;
  FileName = *chosen;
  return true;
}

}  // namespace vastrel
