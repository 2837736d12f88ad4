// The window's font: ＭＳ Ｐゴシック at 12 pixels at 96 DPI (9 points), the
// window's font on Japanese Windows, where the system has it; elsewhere the
// system's own font for messages (NONCLIENTMETRICS's lfMessageFont), both
// for the DPI given. The controls that use it must not outlive it.
#pragma once

#include <windows.h>

namespace vastrel {

class FormFont {
 public:
  explicit FormFont(UINT dpi);
  ~FormFont();
  FormFont(const FormFont&) = delete;
  FormFont& operator=(const FormFont&) = delete;

  HFONT Get() const { return font_; }

 private:
  HFONT font_;
};

}  // namespace vastrel
