// The window's caption for window managers that read only the legacy
// WM_NAME property. Qt writes that property in the locale's compound text,
// which such window managers show garbled ("VastrelJQ49"); this writes it as
// UTF-8, the same bytes as _NET_WM_NAME.
#pragma once

class QWidget;

namespace vastrel {

// Sets WM_NAME of the shown top-level `window` to its caption in UTF-8. Does
// nothing on a platform other than xcb.
void SetLegacyWindowName(QWidget& window);

}  // namespace vastrel
