// The manual of vastrel-convert, one text for two readers: --help prints it
// as plain text, and the build writes it as the man page vastrel-convert.1,
// so the two say the same.
#pragma once

#include <string>

namespace vastrel {

// The text of --help, in lines of at most 79 columns.
std::string ConvertHelpText();

// The man page, in troff's man macros, ASCII only.
std::string ConvertManPage();

// The text of --version: "vastrel-convert 1.0.0".
std::string ConvertVersionText();

}  // namespace vastrel
