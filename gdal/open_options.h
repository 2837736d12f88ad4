// The driver's open options, read and checked against each other as
// vastrel-convert checks --zone, --datum and --srs:
//
//   ZONE=1..19               plane rectangular zone on DATUM
//   DATUM=JGD2011|JGD2000|TOKYO  (default JGD2011; needs ZONE)
//   SRS=EPSG:CODE            any system of plane coordinates (not with ZONE)
//   ENCODING=AUTO|SHIFT_JIS|UTF-8|EUC-JP
//                            the file's encoding, guessed by default (AUTO),
//                            as --encoding; names are given in UTF-8
//   ENCODING=                (empty) names as the file's bytes
#pragma once

#include <cpl_port.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace vastrel::ogr_sima {

// The XML list of the options, for the driver's metadata.
extern const char kOpenOptionList[];

struct OpenSettings {
  std::optional<int> epsg_code;
  std::string encoding;  // for FeatureSource: empty to guess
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
