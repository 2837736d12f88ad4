/*
 * Picks and owns the font the form's controls write in. ChosenFont asks the system whether it has
 * the preferred face; if so, it describes that face at a size scaled to the DPI, else it takes the
 * message font the system gives for that DPI. FormFont turns the description into a font handle
 * and deletes it at its own end.
 */
#include "ui/win32/form_font.h"

#include <cwchar>

namespace vastrel {
namespace {

constexpr wchar_t kFormFace[] = L"ＭＳ Ｐゴシック";
constexpr int kFormFontPixels = 12;  // at 96 DPI

// The screen's device context for as long as it lives.
class ScreenContext {
 public:
  ScreenContext() : context_(GetDC(nullptr)) {}
  ~ScreenContext() { ReleaseDC(nullptr, context_); }
  ScreenContext(const ScreenContext&) = delete;
  ScreenContext& operator=(const ScreenContext&) = delete;

  HDC Get() const { return context_; }

 private:
  HDC context_;
};

int CALLBACK NoteFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;  // one is enough
}

bool SystemHasFace(const wchar_t* face) {
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  wcsncpy(wanted.lfFaceName, face, LF_FACESIZE - 1);
  bool found = false;
  const ScreenContext screen;
  EnumFontFamiliesExW(screen.Get(), &wanted, &NoteFace, reinterpret_cast<LPARAM>(&found), 0);
  return found;
}

LOGFONTW ChosenFont(UINT dpi) {
  if (SystemHasFace(kFormFace)) {
    LOGFONTW font{};
    // A negative height sets the size of the characters themselves, without the cell's internal
    // leading: at 144 DPI, 12 becomes -18.
    font.lfHeight = -MulDiv(kFormFontPixels, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(font.lfFaceName, kFormFace, LF_FACESIZE - 1);
    return font;
  }
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi);
  return metrics.lfMessageFont;
}

}  // namespace

FormFont::FormFont(UINT dpi) {
  const LOGFONTW font = ChosenFont(dpi);
  font_ = CreateFontIndirectW(&font);
}

FormFont::~FormFont() { DeleteObject(font_); }

}  // namespace vastrel
