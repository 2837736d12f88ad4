#include "app/convert_options.h"

#include <charconv>
#include <string_view>
#include <vector>

#include "engine/crs/coordinate_system.h"
#include "engine/crs/esri_wkt.h"

namespace vastrel {
namespace {

// The options as they were given, checked against each other at the end.
struct GivenOptions {
  std::optional<int> zone;
  std::optional<Datum> datum;
  std::optional<int> srs;
};

int ZoneValue(std::string_view value) {
  int zone = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), zone);
  if (value.empty() || error != std::errc() || end != value.data() + value.size() || zone < 1 ||
      zone > kZoneCount) {
    throw UsageError("--zone takes a zone from 1 to 19, not '" + std::string(value) + "'");
  }
  return zone;
}

Datum DatumValue(std::string_view value) {
  if (const std::optional<Datum> datum = DatumNamed(value)) return *datum;
  throw UsageError("--datum takes jgd2011, jgd2000 or tokyo, not '" + std::string(value) + "'");
}

int SrsValue(std::string_view value) {
  if (const std::optional<int> code = ParseEpsgName(value)) return *code;
  throw UsageError("--srs takes EPSG:CODE, not '" + std::string(value) + "'");
}

// Nothing for "auto": the conversion guesses.
std::optional<TextEncoding> EncodingValue(std::string_view value) {
  if (value == "auto") return std::nullopt;
  if (const std::optional<TextEncoding> encoding = TextEncodingNamed(value)) return encoding;
  throw UsageError("--encoding takes shift_jis, utf-8, euc-jp or auto, not '" + std::string(value) +
                   "'");
}

}  // namespace

ConvertCommand ParseConvertArguments(std::span<const std::string> arguments) {
  ConvertCommand command;
  GivenOptions given;
  std::vector<std::string> names;
  bool options_ended = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (options_ended || argument == "-" || !argument.starts_with('-')) {
      names.emplace_back(argument);
      continue;
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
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
    const std::string_view option = argument.substr(0, equals);
    if (option != "--zone" && option != "--datum" && option != "--srs" && option != "--encoding") {
      throw UsageError("unknown option '" + std::string(argument) + "'");
    }
    std::string_view value;
    if (equals != std::string_view::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      value = arguments[++i];
    } else {
      throw UsageError("option '" + std::string(option) + "' needs a value");
    }
    if (option == "--zone") {
      given.zone = ZoneValue(value);
    } else if (option == "--datum") {
      given.datum = DatumValue(value);
    } else if (option == "--encoding") {
      command.encoding = EncodingValue(value);
    } else {
      given.srs = SrsValue(value);
    }
  }

  if (given.zone && given.srs) throw UsageError("--zone and --srs cannot be given together");
  if (given.datum && !given.zone) throw UsageError("--datum needs --zone");
  if (names.size() != 2) {
    throw UsageError("expected two names, INPUT and OUTPUT, not " + std::to_string(names.size()));
  }
  if (names[1] == "-") throw UsageError("OUTPUT cannot be '-': the layers are files");
  command.input = std::move(names[0]);
  command.output = std::move(names[1]);
  if (given.zone)
    command.epsg_code = EpsgCodeOf({*given.zone, given.datum.value_or(Datum::kJgd2011)});
  if (given.srs) {
    // The layers hold plane coordinates: a system of any other kind would
    // place them far off the earth.
    if (const std::optional<std::string> system = NonPlaneSystem(*given.srs)) {
      throw UsageError("--srs " + *system + " is not a system of plane coordinates");
    }
    command.epsg_code = given.srs;
  }
  return command;
}

}  // namespace vastrel
