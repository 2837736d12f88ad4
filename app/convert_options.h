// The command line of vastrel-convert: two names and the options, in any
// order, or with --output-folder (-d) an output folder and any number of
// inputs. See convert_manual.cpp for what each option means.
#pragma once

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/text/text_encoding.h"

namespace vastrel {

struct ConvertCommand {
  enum class Action { kConvert, kHelp, kVersion };
  Action action = Action::kConvert;
  std::string input;
  std::string output;
  // With --output-folder, the folder, and the inputs in place of the two
  // names.
  std::optional<std::string> output_folder;
  std::vector<std::string> inputs;
  std::optional<int> epsg_code;          // the layers' coordinate system, if any
  std::optional<TextEncoding> encoding;  // the input's; guessed without it
  bool wait_for_lock = true;             // false: fail when another run holds the folder
};

// A command line that does not fit; the message names the offending part.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the arguments that follow the program name, left to right: -h,
// --help and --version take effect where they stand. Raises UsageError,
// also for a coordinate system that PROJ knows but that is not of plane
// coordinates, and Failure when --srs names a system that cannot be looked
// up (PROJ cannot be loaded, or the build has none).
ConvertCommand ParseConvertArguments(std::span<const std::string> arguments);

}  // namespace vastrel
