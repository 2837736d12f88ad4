// A number's text as a field gives it, with where its digits stand, as the
// reading of its value found them (engine/sima/numbers.h): a table's cell is
// made from the text (engine/shapefile/table_row.h) without another look at
// it. The view points into the field and lives as long as it.
#pragma once

#include <string_view>

namespace vastrel {

struct DecimalText {
  std::string_view text;  // without the blanks around it
  // A plain decimal, "-?digits" or "-?digits.digits" (a '.' may end it), has
  // whole_digits > 0, and `decimals` digits after its '.'; any other text
  // has whole_digits 0.
  int whole_digits = 0;
  int decimals = 0;
};

}  // namespace vastrel
