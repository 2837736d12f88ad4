/*
 * Converts between plane zones and EPSG codes by arithmetic on one table, and reads zones, datum
 * names and "EPSG:" texts. Within a datum the codes follow the zone numbers, so its first code is
 * enough to go either way. The parsers give nothing for text they refuse, while EpsgCodeOf throws
 * on a bad zone.
 */
#include "engine/crs/coordinate_system.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/failures.h"
#include "engine/messages.h"

namespace vastrel {
namespace {

struct DatumEntry {
  Datum datum;
  std::string_view name;
  int first_epsg_code;  // zone 1; the others follow in order
};

// The three ranges of nineteen codes must not overlap: PlaneZoneOf takes the first row that fits.
constexpr DatumEntry kDatumTable[] = {
    {Datum::kJgd2011, "JGD2011", 6669},
    {Datum::kJgd2000, "JGD2000", 2443},
    {Datum::kTokyo, "Tokyo", 30161},
};

// Dereferences the search result directly, so each Datum enumerator needs a row in the table.
const DatumEntry& EntryOf(Datum datum) {
  return *std::find_if(std::begin(kDatumTable), std::end(kDatumTable),
                       [datum](const DatumEntry& entry) { return entry.datum == datum; });
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  // The four-iterator form makes texts of different lengths unequal. The casts matter because
  // tolower is undefined for negative char values.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

std::optional<Datum> DatumNamed(std::string_view name) {
  for (const DatumEntry& entry : kDatumTable) {
    if (EqualIgnoringCase(name, entry.name)) return entry.datum;
  }
  return std::nullopt;
}

std::optional<int> ParseZoneNumber(std::string_view text) {
  int zone = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), zone);
  // The end check refuses trailing characters, as in "9a"; the range check refuses "0", "20" and
  // "-3".
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || zone < 1 ||
      zone > kZoneCount) {
    return std::nullopt;
  }
  return zone;
}

int EpsgCodeOf(PlaneZone zone) {
  if (zone.zone < 1 || zone.zone > kZoneCount) {
    throw Failure(MessageText(Message::kZoneOutOfRange, {zone.zone}));
  }
  return EntryOf(zone.datum).first_epsg_code + zone.zone - 1;
}

std::optional<PlaneZone> PlaneZoneOf(int epsg_code) {
  for (const DatumEntry& entry : kDatumTable) {
    // For 2451 the JGD2011 row gives -4217, out of range, and the JGD2000 row gives 2451 - 2443 +
    // 1 = 9.
    const int zone = epsg_code - entry.first_epsg_code + 1;
    if (zone >= 1 && zone <= kZoneCount) return PlaneZone{zone, entry.datum};
  }
  return std::nullopt;
}

std::string EpsgName(int epsg_code) { return "EPSG:" + std::to_string(epsg_code); }

std::optional<int> ParseEpsgName(std::string_view text) {
  constexpr std::string_view kPrefix = "EPSG:";
  if (text.size() <= kPrefix.size() ||
      !EqualIgnoringCase(text.substr(0, kPrefix.size()), kPrefix)) {
    return std::nullopt;
  }
  const std::string_view digits = text.substr(kPrefix.size());
  // Nine digits reach at most 999999999, which fits a 32-bit int, so the sum below cannot
  // overflow.
  if (digits.size() > 9) return std::nullopt;
  int code = 0;
  for (char digit : digits) {
    if (digit < '0' || digit > '9') return std::nullopt;
    code = code * 10 + (digit - '0');
  }
  return code;
}

}  // namespace vastrel
