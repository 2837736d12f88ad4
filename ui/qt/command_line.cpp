#include "ui/qt/command_line.h"

#include <QCommandLineParser>
#include <QStringList>
#include <algorithm>
#include <filesystem>

#include "ui/qt/file_name_edit.h"

namespace vastrel {

std::vector<std::string> InputFileArguments(const std::vector<std::string>& arguments) {
  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(
      QStringLiteral("FILE"),
      QStringLiteral("SIMA files to convert; the output of each is FILE.shp"),
      QStringLiteral("[FILE...]"));
  QStringList shown;
  for (const std::string& argument : arguments) shown << ShownFileName(argument);
  parser.process(shown);
  // The parser reads the arguments as text; each name is the bytes of the
  // argument it found. The files are the last arguments, in their order.
  const QStringList files = parser.positionalArguments();
  std::vector<std::string> names;
  const size_t first = arguments.size() - static_cast<size_t>(files.size());
  for (size_t i = first; i < arguments.size(); ++i) {
    names.push_back(std::filesystem::absolute(arguments[i]).lexically_normal().string());
  }
  return names;
}

}  // namespace vastrel
