#include "testing/comma_locale.h"

#include <gtest/gtest.h>

#include "testing/command.h"

namespace vastrel::testing {

std::string CompileCommaLocale(const TempFolder& folder) {
  // A single-byte character set compiles in a fraction of UTF-8's time.
  const std::string name = "de_DE.ISO-8859-1";
  const std::string command = "localedef -i de_DE -f ISO-8859-1 " + folder.Path(name);
  const CommandResult result = RunCommand(command);
  EXPECT_EQ(result.exit_code, 0) << command << ": " << result.out << result.err;
  return name;
}

}  // namespace vastrel::testing
