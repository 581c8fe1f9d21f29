/*
 * Reads the pointer position and the state of the three buttons.
 */
#include "tabrix/ui/qt/QtPointerSource.h"

#include <QCursor>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include "platform/x11/X11Pointer.h"

namespace kv {

// Where the application runs on X11 and the direct query succeeds, its values are used. Otherwise
// the values come from Qt's cursor position and the mouse buttons Qt currently holds as pressed.
PointerSample CQtPointerSource::Sample() {
  PointerSample s;
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  X11PointerState state;
  if (x11 && QueryX11Pointer(x11->connection(), &state)) {
    s.m_iX = state.m_iX;
    s.m_iY = state.m_iY;
    s.m_bLeft = state.m_bLeft;
    s.m_bMiddle = state.m_bMiddle;
    s.m_bRight = state.m_bRight;
    return s;
  }
  const QPoint p = QCursor::pos();
  s.m_iX = p.x();
  s.m_iY = p.y();
  const Qt::MouseButtons b = QGuiApplication::mouseButtons();
  s.m_bLeft = b & Qt::LeftButton;
  s.m_bRight = b & Qt::RightButton;
  s.m_bMiddle = b & Qt::MiddleButton;
  return s;
}

}  // namespace kv
