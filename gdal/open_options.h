// The driver's open options, read and checked against each other as
// vastrel-convert checks --zone, --datum and --srs:
//
//   ZONE=1..19               plane rectangular zone on DATUM
//   DATUM=JGD2011|JGD2000|TOKYO  (default JGD2011; needs ZONE)
//   SRS=EPSG:CODE            any coordinate system (not with ZONE)
//   ENCODING=                (empty) names as the file's bytes; by default
//                            they are decoded from Shift_JIS to UTF-8
#pragma once

#include <cpl_port.h>

#include <optional>
#include <stdexcept>

namespace vastrel::ogr_sima {

// The XML list of the options, for the driver's metadata.
extern const char kOpenOptionList[];

struct OpenSettings {
  std::optional<int> epsg_code;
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
