#include "gdal/open_options.h"

#include <cpl_string.h>

#include <string>
#include <string_view>

#include "engine/crs/coordinate_system.h"
#include "engine/crs/system_options.h"
#include "engine/messages.h"
#include "gdal/feature_source.h"

namespace vastrel::ogr_sima {

const char kOpenOptionList[] =
    "<OpenOptionList>"
    "<Option name='ZONE' type='int' min='1' max='19' description='plane rectangular zone 1 to "
    "19 (I to XIX) of DATUM; also the configuration option SIMA_ZONE'/>"
    "<Option name='DATUM' type='string-select' default='JGD2011' description='datum of ZONE; "
    "also SIMA_DATUM'>"
    "<Value>JGD2011</Value><Value>JGD2000</Value><Value>TOKYO</Value></Option>"
    "<Option name='SRS' type='string' description='system of plane coordinates EPSG:CODE, "
    "instead of ZONE; also SIMA_SRS'/>"
    "<Option name='ENCODING' type='string-select' default='AUTO' description='encoding of the "
    "file (AUTO guesses); RAW gives names as the file&apos;s bytes; also SIMA_ENCODING'>"
    "<Value>AUTO</Value><Value>SHIFT_JIS</Value><Value>UTF-8</Value><Value>EUC-JP</Value>"
    "<Value>RAW</Value></Option>"
    "</OpenOptionList>";

namespace {

// The option's value: the open option NAME, else the configuration option
// SIMA_NAME when `configured` says to look there; null when neither is set.
struct OptionSource {
  CSLConstList options;
  bool configured;

  const char* Get(const char* name) const {
    if (!configured) return CSLFetchNameValue(options, name);
    return CPLGetConfigOption(("SIMA_" + std::string(name)).c_str(), nullptr);
  }
};

// The source of the coordinate system: the open options when they name
// one, else the configuration options.
OptionSource SystemSource(CSLConstList options) {
  // One hit decides for all three, so the two places never mix: an open DATUM=TOKYO with only
  // SIMA_ZONE=9 configured fails for want of a ZONE.
  for (const char* name : {"ZONE", "DATUM", "SRS"}) {
    if (CSLFetchNameValue(options, name) != nullptr) return {options, false};
  }
  return {options, true};
}

// Reads the options' values in the order that their faults are told:
// how they go together, ZONE, DATUM, the form of SRS, what SRS is.
std::optional<int> ReadSystem(const OptionSource& source) {
  const char* zone = source.Get("ZONE");
  const char* datum = source.Get("DATUM");
  const char* srs = source.Get("SRS");
  switch (CombinationFault(zone != nullptr, datum != nullptr, srs != nullptr)) {
    case SystemFault::kZoneWithSrs:
      throw OptionError(MessageText(Message::kZoneOptionWithSrs));
    case SystemFault::kDatumWithoutZone:
      throw OptionError(MessageText(Message::kDatumOptionWithoutZone));
    case SystemFault::kNotPlane:
    case SystemFault::kNone:
      break;
  }
  SystemOptions options;
  if (zone != nullptr) {
    options.zone = ParseZoneNumber(zone);
    if (!options.zone) {
      throw OptionError(MessageText(Message::kZoneOption, {zone}));
    }
  }
  if (datum != nullptr) {
    options.datum = DatumNamed(datum);
    if (!options.datum) {
      throw OptionError(MessageText(Message::kDatumOption, {datum}));
    }
  }
  if (srs != nullptr) {
    options.srs = ParseEpsgName(srs);
    if (!options.srs) {
      throw OptionError(MessageText(Message::kSrsOption, {srs}));
    }
  }
  const ChosenSystem chosen = ResolveSystem(options);
  if (chosen.fault == SystemFault::kNotPlane) {
    // The file holds plane coordinates: a system of any other kind would
    // place them far off the earth.
    throw OptionError(MessageText(Message::kNotPlaneSystem, {chosen.not_plane}));
  }
  return chosen.epsg_code;
}

void ReadEncoding(const char* encoding, OpenSettings& settings) {
  if (*encoding == '\0' || EQUAL(encoding, "RAW")) {
    // The file's bytes pass untouched when it is read as Shift_JIS.
    settings.encoding = "shift_jis";
    settings.decode_names = false;
  } else if (IsEncodingName(encoding)) {
    settings.encoding = encoding;
  } else if (!EQUAL(encoding, "AUTO")) {
    throw OptionError(MessageText(Message::kEncodingOption, {encoding}));
  }
}

}  // namespace

OpenSettings ReadOpenOptions(CSLConstList options) {
  OpenSettings settings;
  settings.epsg_code = ReadSystem(SystemSource(options));
  const char* encoding = CSLFetchNameValue(options, "ENCODING");
  // Only an absent option falls back: an empty ENCODING= is not null, so it hides SIMA_ENCODING
  // and means RAW.
  if (encoding == nullptr) encoding = CPLGetConfigOption("SIMA_ENCODING", nullptr);
  if (encoding != nullptr) ReadEncoding(encoding, settings);
  return settings;
}

}  // namespace vastrel::ogr_sima
