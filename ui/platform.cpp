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
#include <QPushButton>
#include <QScreen>
#include <QTranslator>

namespace vastrel {
namespace {

QString ApplicationTitle() { return QCoreApplication::applicationName(); }

const QString kAllFiles = QStringLiteral("すべてのファイル (*)");

// Qt's dialog knows names as text: a name that is not UTF-8 does not come
// through it unharmed.
QString DialogText(const std::string& name) {
  return QFile::decodeName(QByteArray::fromStdString(name));
}

std::optional<std::string> ChosenName(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return QFile::encodeName(dialog.selectedFiles().first()).toStdString();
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

class QtAnswerer final : public Answerer {
 public:
  std::optional<std::string> ChooseFileToOpen(QWidget* parent, const QString& title,
                                              const std::string& last_choice,
                                              const std::string& start_folder) override {
    QFileDialog dialog(parent, title);
    dialog.setFileMode(QFileDialog::AnyFile);  // a name that does not exist is accepted
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setNameFilters({QStringLiteral("SIMA ファイル (*.sim *.SIM)"), kAllFiles});
    StartIn(dialog, start_folder, last_choice);
    return ChosenName(dialog);
  }

  std::optional<std::string> ChooseFileToSave(QWidget* parent, const std::string& last_choice,
                                              const std::string& start_folder) override {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setNameFilters({QStringLiteral("シェープファイル (*.shp)"), kAllFiles});
    StartIn(dialog, start_folder, last_choice);
    return ChosenName(dialog);
  }

  void ShowNotice(const QString& text) override { ShowOkBox(QMessageBox::NoIcon, text); }
  void ShowError(const QString& text) override { ShowOkBox(QMessageBox::Critical, text); }
  bool Ask(const QString& question) override {
    return ShowBox(QMessageBox::Question, question,
                   {{QMessageBox::No, QStringLiteral("いいえ")},
                    {QMessageBox::Yes, QStringLiteral("はい")}}) == QMessageBox::Yes;
  }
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

bool TOpenDialog::Execute(QWidget* parent, const std::string& start_folder) {
  const std::optional<std::string> chosen =
      CurrentAnswerer().ChooseFileToOpen(parent, Title, FileName, start_folder);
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
