/*
 * Redirects Qt's user-scope settings through QSettings' process-wide path, set for both formats on
 * construction and again on destruction.
 */
#include "ui/qt/qt_settings_folder.h"

#include <QSettings>
#include <QStandardPaths>

namespace vastrel {
namespace {

void SetUserSettingsFolder(const QString& folder) {
  for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
    QSettings::setPath(format, QSettings::UserScope, folder);
  }
}

}  // namespace

TemporaryQtSettings::TemporaryQtSettings() { SetUserSettingsFolder(folder_.path()); }

TemporaryQtSettings::~TemporaryQtSettings() {
  // Runs before folder_ is destroyed, so the path has left the temporary folder when that is
  // removed.
  SetUserSettingsFolder(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

}  // namespace vastrel
