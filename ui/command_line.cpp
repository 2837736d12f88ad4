/*
 * Leaves the options to Qt's parser and turns the optional file name into an absolute path.
 */
#include "ui/command_line.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace vastrel {

std::optional<QString> InputFileArgument(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("FILE"),
                               QStringLiteral("SIMA file to convert; its output is FILE.shp"),
                               QStringLiteral("[FILE]"));
  parser.process(arguments);
  const QStringList files = parser.positionalArguments();
  // showHelp() does not return, so at most one name is left below.
  if (files.size() > 1) parser.showHelp(1);
  if (files.isEmpty()) return std::nullopt;
  // Resolved against the current directory; the file need not exist.
  return QFileInfo(files.first()).absoluteFilePath();
}

}  // namespace vastrel
