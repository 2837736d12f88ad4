#include "ui/qt/command_line.h"

#include <QCommandLineParser>
#include <QStringList>
#include <algorithm>
#include <filesystem>

#include "ui/qt/file_name_edit.h"

namespace vastrel {

std::optional<std::string> InputFileArgument(const std::vector<std::string>& arguments) {
  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("FILE"),
                               QStringLiteral("SIMA file to convert; its output is FILE.shp"),
                               QStringLiteral("[FILE]"));
  QStringList shown;
  for (const std::string& argument : arguments) shown << ShownFileName(argument);
  parser.process(shown);
  const QStringList files = parser.positionalArguments();
  if (files.size() > 1) parser.showHelp(1);
  if (files.isEmpty()) return std::nullopt;
  // The parser reads the arguments as text; the name is the bytes of the
  // argument it found.
  const auto file = std::find(shown.crbegin(), shown.crend() - 1, files.first());
  const std::string& name = arguments[static_cast<size_t>(shown.crend() - file - 1)];
  return std::filesystem::absolute(name).lexically_normal().string();
}

}  // namespace vastrel
