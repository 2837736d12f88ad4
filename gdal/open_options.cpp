#include "gdal/open_options.h"

#include <cpl_string.h>

#include <charconv>
#include <string>
#include <string_view>

#include "gdal/feature_source.h"

namespace vastrel::ogr_sima {

const char kOpenOptionList[] =
    "<OpenOptionList>"
    "<Option name='ZONE' type='int' min='1' max='19' description='plane rectangular zone "
    "(I to XIX) of DATUM'/>"
    "<Option name='DATUM' type='string-select' default='JGD2011' description='datum of ZONE'>"
    "<Value>JGD2011</Value><Value>JGD2000</Value><Value>TOKYO</Value></Option>"
    "<Option name='SRS' type='string' description='system of plane coordinates EPSG:CODE, "
    "instead of ZONE'/>"
    "<Option name='ENCODING' type='string' description='encoding of the file: AUTO (guessed, "
    "the default), SHIFT_JIS, UTF-8 or EUC-JP; empty: names as the file&apos;s bytes'/>"
    "</OpenOptionList>";

namespace {

std::string Quoted(std::string_view value) { return "'" + std::string(value) + "'"; }

int ZoneValue(std::string_view value) {
  int zone = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), zone);
  if (value.empty() || error != std::errc() || end != value.data() + value.size()) {
    throw OptionError("ZONE takes a zone from 1 to 19, not " + Quoted(value));
  }
  return zone;
}

}  // namespace

OpenSettings ReadOpenOptions(CSLConstList options) {
  const char* zone = CSLFetchNameValue(options, "ZONE");
  const char* datum = CSLFetchNameValue(options, "DATUM");
  const char* srs = CSLFetchNameValue(options, "SRS");
  const char* encoding = CSLFetchNameValue(options, "ENCODING");

  OpenSettings settings;
  if (zone != nullptr && srs != nullptr) throw OptionError("ZONE and SRS cannot be given together");
  if (datum != nullptr && zone == nullptr) throw OptionError("DATUM needs ZONE");
  if (zone != nullptr) {
    const int number = ZoneValue(zone);
    const std::string_view datum_name = datum != nullptr ? datum : "JGD2011";
    settings.epsg_code = PlaneZoneEpsgCode(number, datum_name);
    if (!settings.epsg_code) {
      throw OptionError(PlaneZoneEpsgCode(number, "JGD2011")
                            ? "DATUM takes JGD2011, JGD2000 or TOKYO, not " + Quoted(datum_name)
                            : "ZONE takes a zone from 1 to 19, not " + Quoted(zone));
    }
  }
  if (srs != nullptr) {
    settings.epsg_code = ParseEpsgName(srs);
    if (!settings.epsg_code) throw OptionError("SRS takes EPSG:CODE, not " + Quoted(srs));
    // The file holds plane coordinates: a system of any other kind would
    // place them far off the earth.
    if (const std::optional<std::string> system = NonPlaneSystem(*settings.epsg_code)) {
      throw OptionError("SRS " + *system + " is not a system of plane coordinates");
    }
  }
  if (encoding != nullptr) {
    if (*encoding == '\0') {
      // The file's bytes pass untouched when it is read as Shift_JIS.
      settings.encoding = "shift_jis";
      settings.decode_names = false;
    } else if (IsEncodingName(encoding)) {
      settings.encoding = encoding;
    } else if (!EQUAL(encoding, "AUTO")) {
      throw OptionError(
          "ENCODING takes AUTO, SHIFT_JIS, UTF-8, EUC-JP or nothing (the file's "
          "bytes), not " +
          Quoted(encoding));
    }
  }
  return settings;
}

}  // namespace vastrel::ogr_sima
