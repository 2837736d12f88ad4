// A locale whose decimal separator is ',', for the tests that run the
// engine under one (Linux: it is compiled with localedef).
#pragma once

#include <string>

#include "testing/scratch_files.h"

namespace vastrel::testing {

// Compiles a German locale, whose decimal separator is ',', from the
// system's locale sources into `folder` with localedef, installing nothing;
// gives its name. It is found with LOCPATH set to the folder. Fails the test
// when localedef fails.
std::string CompileCommaLocale(const TempFolder& folder);

}  // namespace vastrel::testing
