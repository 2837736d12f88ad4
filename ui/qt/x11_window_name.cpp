/*
 * Looks up the UTF8_STRING atom over Qt's own X connection and stores the window's title in
 * WM_NAME with that type.
 */
#include "ui/qt/x11_window_name.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <memory>

namespace vastrel {

void SetLegacyWindowName(QWidget& window) {
  // The offscreen platform also answers to X11, without a connection.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
  if (connection == nullptr) return;
  static constexpr char kUtf8String[] = "UTF8_STRING";
  // The length leaves out the terminating zero: 12 bytes less 1 is 11. The call waits for the
  // server's reply, which xcb allocates with malloc, hence std::free.
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> utf8_string(
      xcb_intern_atom_reply(
          connection, xcb_intern_atom(connection, 0, sizeof kUtf8String - 1, kUtf8String), nullptr),
      &std::free);
  if (!utf8_string) return;
  const QByteArray name = window.windowTitle().toUtf8();
  // The 8 is the bits per element, so the length counts bytes, not characters.
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()),
                      XCB_ATOM_WM_NAME, utf8_string->atom, 8, static_cast<uint32_t>(name.size()),
                      name.constData());
  // xcb buffers requests; without the flush the change could wait until something else is sent.
  xcb_flush(connection);
}

}  // namespace vastrel
