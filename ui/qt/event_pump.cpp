/*
 * Hands pending Qt events of all kinds, user input included, to their handlers.
 */
#include "ui/qt/event_pump.h"

#include <QCoreApplication>

namespace vastrel {

void QtEventPump::HandleWindowEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

}  // namespace vastrel
