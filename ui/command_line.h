// The window program's command line, "vastrel [FILE]": a file named there,
// dropped on the program's icon or opened with it from a file manager is
// taken as the input, as if chosen with 参　照.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace vastrel {

// The full name of the file that `arguments` (the program's name first)
// name, or nothing. --help and --version print their text and exit; an
// unknown option or a second file prints the usage and exits with 1.
std::optional<QString> InputFileArgument(const QStringList& arguments);

}  // namespace vastrel
