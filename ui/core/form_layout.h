// The window's controls as both views draw them: captions, places and
// sizes in pixels at 96 dots per inch, in tab order. Said once here, so
// that the Qt and the Win32 window are the same window.
#pragma once

#include <span>

namespace vastrel {

enum class FormControl {
  kInputLabel,     // Label1
  kOutputLabel,    // Label2
  kInputName,      // eInName
  kBrowseInput,    // Button1
  kConvert,        // Button3
  kExit,           // Button4
  kOutputName,     // eOutName
  kBrowseOutput,   // Button2
  kLog,            // Memo1
  kZoneLabel,      // Label3
  kZone,           // cbZone
  kDatum,          // cbDatum
  kEncodingLabel,  // Label4
  kEncoding,       // cbEncoding
  kStop,           // Button5: stops a batch, enabled only during one
};

struct FormRect {
  int left, top, width, height;
};

struct ControlLayout {
  FormControl control;
  const char* caption;  // UTF-8; empty for boxes and lists
  FormRect place;       // within the window's client area
  bool tab_stop;
  bool right_aligned = false;  // a label's text against its right edge
};

// The window's title, its outer size and place (the frame's, under a window
// manager; WindowFrameOn() fits it to a screen), and the controls' extent.
// The map takes the room right of the controls, all that the window gives
// it but never less than kMapMinimumWidth x kMapMinimumHeight; below the
// controls' extent with the map's least room, the window scrolls.
inline constexpr char kFormTitle[] = "Vastrel変換";
// The caption of the window's message boxes: the program's name.
inline constexpr char kMessageBoxCaption[] = "Vastrel";
inline constexpr FormRect kWindowFrame{198, 139, 800, 480};
// The window of the controls alone, for a view that draws no map yet (the
// Win32 window): no empty room beside them.
inline constexpr FormRect kControlsFrame{198, 139, 449, 370};
inline constexpr int kControlsWidth = 425;
inline constexpr int kControlsHeight = 321;
inline constexpr int kMapMargin = 8;
inline constexpr int kMapMinimumWidth = 300;
inline constexpr int kMapMinimumHeight = 300;
// The line under the map that tells the pointer's place and the feature under it.
inline constexpr int kMapStatusHeight = 16;
// The client area below which the window scrolls.
inline constexpr int kFormMinimumWidth =
    kControlsWidth + kMapMargin + kMapMinimumWidth + kMapMargin;
inline constexpr int kFormMinimumHeight =
    kMapMargin + kMapMinimumHeight + kMapMargin + kMapStatusHeight + kMapMargin;
static_assert(kFormMinimumHeight >= kControlsHeight);

// The map and its status line in a client area of the given size.
struct MapPlaces {
  FormRect map, status;
};
MapPlaces MapPlacesIn(int client_width, int client_height);

// kWindowFrame on a screen whose free area (without its panels) is
// `available`: moved left and up as far as it must to lie on it, and made
// smaller where the screen is smaller than the window.
FormRect WindowFrameOn(const FormRect& available);

// Every control, the tab stops in tab order (labels, not being tab stops,
// stand before the control they name).
std::span<const ControlLayout> FormLayout();

}  // namespace vastrel
