// What the fuzz targets share: the tests' scratch files, and reporting a
// finding with the input as a C string literal that a test can take over as
// it stands.
#pragma once

#include <string>
#include <string_view>

#include "testing/scratch_files.h"

namespace vastrel::fuzz {

using testing::TempFolder;
using testing::WriteBytes;

// `bytes` as a C string literal: printable ASCII as it is, everything else as
// \xNN, with the literal split where a hex escape is followed by a hex digit.
std::string CLiteral(std::string_view bytes);

// Prints `what` and the input that showed it, then aborts, so that libFuzzer
// keeps the input as a crash file.
[[noreturn]] void ReportFinding(std::string_view input, const std::string& what);

}  // namespace vastrel::fuzz
