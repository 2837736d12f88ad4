#include "app/convert_options.h"

#include <charconv>
#include <string_view>
#include <vector>

#include "engine/coordinate_system.h"
#include "engine/messages.h"
#include "engine/shapefile/esri_wkt.h"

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
    throw UsageError(MessageText(Message::kZoneValue, {value}));
  }
  return zone;
}

Datum DatumValue(std::string_view value) {
  if (const std::optional<Datum> datum = DatumNamed(value)) return *datum;
  throw UsageError(MessageText(Message::kDatumValue, {value}));
}

int SrsValue(std::string_view value) {
  if (const std::optional<int> code = ParseEpsgName(value)) return *code;
  throw UsageError(MessageText(Message::kSrsValue, {value}));
}

// Nothing for "auto": the conversion guesses.
std::optional<TextEncoding> EncodingValue(std::string_view value) {
  if (value == "auto") return std::nullopt;
  if (const std::optional<TextEncoding> encoding = TextEncodingNamed(value)) return encoding;
  throw UsageError(MessageText(Message::kEncodingValue, {value}));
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
      throw UsageError(MessageText(Message::kUnknownOption, {argument}));
    }
    std::string_view value;
    if (equals != std::string_view::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      value = arguments[++i];
    } else {
      throw UsageError(MessageText(Message::kOptionNeedsValue, {option}));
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

  if (given.zone && given.srs) throw UsageError(MessageText(Message::kZoneWithSrs));
  if (given.datum && !given.zone) throw UsageError(MessageText(Message::kDatumWithoutZone));
  if (names.size() != 2) {
    throw UsageError(MessageText(Message::kNameCount, {names.size()}));
  }
  if (names[1] == "-") throw UsageError(MessageText(Message::kOutputIsStandardOutput));
  command.input = std::move(names[0]);
  command.output = std::move(names[1]);
  if (given.zone)
    command.epsg_code = EpsgCodeOf({*given.zone, given.datum.value_or(Datum::kJgd2011)});
  if (given.srs) {
    // The layers hold plane coordinates: a system of any other kind would
    // place them far off the earth.
    if (const std::optional<std::string> system = NonPlaneSystem(*given.srs)) {
      throw UsageError(MessageText(Message::kNotPlaneSystem, {*system}));
    }
    command.epsg_code = given.srs;
  }
  return command;
}

}  // namespace vastrel
