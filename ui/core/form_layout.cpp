/*
 * Holds the fixed places of the form's controls and computes the rectangles that depend on a size
 * given by the caller: the map with its status line, and the window's first frame. It keeps no
 * state, and the span returned for the controls views a static table, so it stays valid for the
 * whole run.
 */
#include "ui/core/form_layout.h"

#include <algorithm>

namespace vastrel {
namespace {

// The two rows below the log, the coordinate system's and the encoding's,
// lie 28 pixels apart.
constexpr ControlLayout kLayout[] = {
    {FormControl::kInputLabel, "入力ファイル", {8, 16, 65, 12}, false},
    {FormControl::kInputName, "", {16, 32, 329, 20}, true},
    {FormControl::kBrowseInput, "参\u3000照", {296, 8, 49, 25}, true},
    {FormControl::kConvert, "変\u3000換", {360, 8, 57, 33}, true},
    {FormControl::kExit, "終\u3000了", {360, 64, 57, 33}, true},
    {FormControl::kOutputLabel, "出力ファイル", {8, 72, 65, 12}, false},
    {FormControl::kOutputName, "", {16, 88, 329, 20}, true},
    {FormControl::kBrowseOutput, "参\u3000照", {296, 64, 49, 25}, true},
    {FormControl::kLog, "", {16, 120, 409, 145}, true},
    {FormControl::kZoneLabel, "座標系", {16, 277, 41, 12}, false},
    {FormControl::kZone, "", {64, 273, 161, 20}, true},
    {FormControl::kDatum, "", {232, 273, 113, 20}, true},
    {FormControl::kEncodingLabel, "文字コード", {8, 305, 53, 12}, false, true},
    {FormControl::kEncoding, "", {64, 301, 113, 20}, true},
    // Below 終　了, beside the two rows, the last tab stop.
    {FormControl::kStop, "中\u3000止", {360, 288, 57, 33}, true},
};

}  // namespace

std::span<const ControlLayout> FormLayout() { return kLayout; }

MapPlaces MapPlacesIn(int client_width, int client_height) {
  const int width = std::max(client_width, kFormMinimumWidth);
  const int height = std::max(client_height, kFormMinimumHeight);
  const int left = kControlsWidth + kMapMargin;
  // Three margins come off the height: above the map, between map and status line, and below the
  // status line, whose bottom thus lies at height - kMapMargin. The minimums above apply first, so
  // a smaller client area gets places that reach beyond it.
  const FormRect map{left, kMapMargin, width - left - kMapMargin,
                     height - 3 * kMapMargin - kMapStatusHeight};
  return {map, {left, map.top + map.height + kMapMargin, map.width, kMapStatusHeight}};
}

FormRect WindowFrameOn(const FormRect& available) {
  const int width = std::min(kWindowFrame.width, available.width);
  const int height = std::min(kWindowFrame.height, available.height);
  // The size is cut before the place is clamped, which keeps the upper bound from falling below
  // the lower one, as std::clamp requires. With 1000 available from left 0, a width of 1200
  // becomes 1000 and left can only be 0.
  const int left =
      std::clamp(kWindowFrame.left, available.left, available.left + available.width - width);
  const int top =
      std::clamp(kWindowFrame.top, available.top, available.top + available.height - height);
  return {left, top, width, height};
}

}  // namespace vastrel
