// The driver's open options, read and checked against each other as
// vastrel-convert checks --zone, --datum and --srs:
//
//   ZONE=1..19               plane rectangular zone (系 I to XIX) on DATUM
//   DATUM=JGD2011|JGD2000|TOKYO  (default JGD2011; needs ZONE)
//   SRS=EPSG:CODE            any system of plane coordinates (not with ZONE)
//   ENCODING=AUTO|SHIFT_JIS|UTF-8|EUC-JP
//                            the file's encoding, guessed by default (AUTO),
//                            as --encoding; names are given in UTF-8
//   ENCODING=RAW             names as the file's bytes (also ENCODING=)
//
// Each may also be set once for every open as a GDAL configuration option,
// SIMA_ZONE, SIMA_DATUM, SIMA_SRS and SIMA_ENCODING (QGIS sets them under
// Settings, System, Environment, and hands them to the programs it runs).
// Open options win: the coordinate system comes from the open options when
// they name one (ZONE, DATUM or SRS), else from the configuration options;
// the encoding likewise.
#pragma once

#include <cpl_port.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace vastrel::ogr_sima {

// The XML list of the options, for the driver's metadata.
extern const char kOpenOptionList[];

struct OpenSettings {
  std::optional<int> epsg_code;  // none: neither kind of option names a system
  std::string encoding;          // for FeatureSource: empty to guess
  bool decode_names = true;
};

// An option that does not fit; the message names it and its value.
class OptionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raises OptionError.
OpenSettings ReadOpenOptions(CSLConstList options);

}  // namespace vastrel::ogr_sima
