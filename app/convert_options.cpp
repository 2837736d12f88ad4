/*
 * Turns the arguments of vastrel-convert into a ConvertCommand, or throws UsageError at the first
 * fault met. One pass sorts the arguments into names and options; each option's value is converted
 * on the spot, and the coordinate-system options gather in a SystemOptions. Only after the pass
 * come the checks that need the whole line, in a fixed order: how those options combine, then the
 * names, then the system itself through ResolveSystem.
 */
#include "app/convert_options.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/crs/coordinate_system.h"
#include "engine/crs/system_options.h"
#include "engine/messages.h"

namespace vastrel {
namespace {

int ZoneValue(std::string_view value) {
  if (const std::optional<int> zone = ParseZoneNumber(value)) return *zone;
  throw UsageError(MessageText(Message::kZoneValue, {value}));
}

Datum DatumValue(std::string_view value) {
  if (const std::optional<Datum> datum = DatumNamed(value)) return *datum;
  throw UsageError(MessageText(Message::kDatumValue, {value}));
}

int SrsValue(std::string_view value) {
  if (const std::optional<int> code = ParseEpsgName(value)) return *code;
  throw UsageError(MessageText(Message::kSrsValue, {value}));
}

// A fault of the coordinate-system options, worded for the command line;
// `not_plane` is ChosenSystem::not_plane.
std::string FaultText(SystemFault fault, std::string_view not_plane) {
  // Both callers rule out kNone first, so the empty text after the switch never becomes an error
  // message. `not_plane` matters to kNotPlane alone.
  switch (fault) {
    case SystemFault::kZoneWithSrs:
      return MessageText(Message::kZoneWithSrs);
    case SystemFault::kDatumWithoutZone:
      return MessageText(Message::kDatumWithoutZone);
    case SystemFault::kNotPlane:
      return MessageText(Message::kNotPlaneSystem, {not_plane});
    case SystemFault::kNone:
      break;
  }
  return {};
}

// Nothing for "auto": the conversion guesses.
std::optional<TextEncoding> EncodingValue(std::string_view value) {
  // Here nullopt is a valid answer, so an unknown name has to throw rather than pass on the empty
  // result of the lookup. A later "auto" also clears an encoding given earlier.
  if (value == "auto") return std::nullopt;
  if (const std::optional<TextEncoding> encoding = TextEncodingNamed(value)) return encoding;
  throw UsageError(MessageText(Message::kEncodingValue, {value}));
}

}  // namespace

ConvertCommand ParseConvertArguments(std::span<const std::string> arguments) {
  ConvertCommand command;
  SystemOptions given;
  std::vector<std::string> names;
  bool options_ended = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // A lone "-" and an empty argument count as names too. After "--" everything does: "-- -a.sim
    // out" gives the names "-a.sim" and "out".
    if (options_ended || argument == "-" || !argument.starts_with('-')) {
      names.emplace_back(argument);
      continue;
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    // Returns before the checks below the loop, but faults further left have already thrown:
    // "--help --bogus" gives the help, "--bogus --help" an error.
    if (argument == "-h" || argument == "--help") {
      command.action = ConvertCommand::Action::kHelp;
      return command;
    }
    if (argument == "--version") {
      command.action = ConvertCommand::Action::kVersion;
      return command;
    }
    if (argument == "--no-wait") {
      command.wait_for_lock = false;
      continue;
    }
    // An option with a value: "--zone 9" or "--zone=9".
    const size_t equals = argument.find('=');
    // Without "=", `equals` is npos and substr takes the whole argument. Only the first "="
    // splits: "-d=a=b" gives the value "a=b".
    const std::string_view option = argument.substr(0, equals);
    // Tested before a value is fetched, so an unknown option at the end is reported as unknown,
    // not as lacking a value. The last else below relies on this list: what reaches it can only be
    // --srs, so a new option needs a branch there as well.
    if (option != "--zone" && option != "--datum" && option != "--srs" && option != "--encoding" &&
        option != "--output-folder" && option != "-d") {
      throw UsageError(MessageText(Message::kUnknownOption, {argument}));
    }
    std::string_view value;
    if (equals != std::string_view::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      // Takes the next argument whatever it looks like: "-d --help" names a folder "--help".
      value = arguments[++i];
    } else {
      throw UsageError(MessageText(Message::kOptionNeedsValue, {option}));
    }
    if (option == "--zone") {
      given.zone = ZoneValue(value);
    } else if (option == "--datum") {
      given.datum = DatumValue(value);
    } else if (option == "--output-folder" || option == "-d") {
      command.output_folder = value;
    } else if (option == "--encoding") {
      command.encoding = EncodingValue(value);
    } else {
      given.srs = SrsValue(value);
    }
  }

  // The options' values were read where they stood; how they go together
  // is judged before the names, what the SRS is after them.
  if (const SystemFault fault =
          CombinationFault(given.zone.has_value(), given.datum.has_value(), given.srs.has_value());
      fault != SystemFault::kNone) {
    throw UsageError(FaultText(fault, {}));
  }
  // Tests whether the option was given, not its text: "-d=" with nothing after it still selects
  // the batch form.
  if (command.output_folder) {
    if (names.empty()) throw UsageError(MessageText(Message::kBatchWithoutInput));
    if (std::ranges::find(names, "-") != names.end()) {
      throw UsageError(MessageText(Message::kBatchStandardInput));
    }
    command.inputs = std::move(names);
  } else {
    if (names.size() != 2) {
      throw UsageError(MessageText(Message::kNameCount, {names.size()}));
    }
    if (names[1] == "-") throw UsageError(MessageText(Message::kOutputIsStandardOutput));
    command.input = std::move(names[0]);
    command.output = std::move(names[1]);
  }
  // Left to the end because looking up a system can raise Failure; a wrong count of names is
  // reported without it.
  const ChosenSystem system = ResolveSystem(given);
  if (system.fault != SystemFault::kNone)
    throw UsageError(FaultText(system.fault, system.not_plane));
  command.epsg_code = system.epsg_code;
  return command;
}

}  // namespace vastrel
