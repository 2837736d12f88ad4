// A Qt input plugin that the window program's tests load into the real
// `vastrel` (QT_PLUGIN_PATH naming the folder above its generic/ folder,
// QT_QPA_GENERIC_PLUGINS=vastreldriver): once the window is shown, it
// presses 変　換, as a user would. With "vastreldriver:logout=FOLDER", it
// then ends the session as Qt's session management does at a logout
// (commitDataRequest, with the application's own session manager) as soon
// as a run's temporary lies in FOLDER. Qt creates it while the application
// starts and deletes it with the application.
#include <QApplication>
#include <QDir>
#include <QGenericPlugin>
#include <QPushButton>
#include <QSessionManager>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace {

QPushButton* ShownConvertButton() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->isVisible()) continue;
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
      if (button->text() == QStringLiteral("変\u3000換")) return button;
    }
  }
  return nullptr;
}

bool HoldsTemporary(const QString& folder) {
  const QStringList names = QDir(folder).entryList(QDir::Files);
  return std::any_of(names.begin(), names.end(), [](const QString& name) {
    return name.contains(QStringLiteral(".vastrel-")) && !name.startsWith(QLatin1Char('.'));
  });
}

class WindowDriver final : public QObject {
 public:
  explicit WindowDriver(QString logout_folder) : logout_folder_(std::move(logout_folder)) {
    // Two timers: the run goes on inside the press, and Qt fires no timer
    // again while its own handler is under way.
    QObject::connect(&press_, &QTimer::timeout, this, [this] { PressWhenShown(); });
    QObject::connect(&logout_, &QTimer::timeout, this, [this] { LogOutDuringRun(); });
    press_.start(10);
  }

 private:
  void PressWhenShown() {
    QPushButton* button = ShownConvertButton();
    if (button == nullptr) return;
    press_.stop();
    if (!logout_folder_.isEmpty()) logout_.start(1);
    button->click();
  }

  void LogOutDuringRun() {
    if (!HoldsTemporary(logout_folder_)) return;
    logout_.stop();
    QSessionManager* session = qApp->findChild<QSessionManager*>();
    if (session == nullptr) qFatal("vastreldriver: the application has no session manager");
    emit qApp->commitDataRequest(*session);
  }

  const QString logout_folder_;
  QTimer press_;
  QTimer logout_;
};

class WindowDriverPlugin final : public QGenericPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "window_driver_plugin.json")

 public:
  QObject* create(const QString& key, const QString& parameters) override {
    if (key != QStringLiteral("vastreldriver")) return nullptr;
    const QString logout_prefix = QStringLiteral("logout=");
    return new WindowDriver(
        parameters.startsWith(logout_prefix) ? parameters.mid(logout_prefix.size()) : QString());
  }
};

}  // namespace

#include "window_driver_plugin.moc"
