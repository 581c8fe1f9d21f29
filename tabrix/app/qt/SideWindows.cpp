/*
 * Two hidden windows that other programs talk to through their X11 window text. The command window
 * watches its own text. A change made from outside goes to the command logic, and the window
 * either keeps it or writes the stored text back. The region window publishes its position pair as
 * its text. SetPosition is guarded by the mutex, so another thread may call it, and PostRedraw
 * reads the values on the window's own thread.
 */
#include "tabrix/app/qt/SideWindows.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cstdio>

#include "platform/x11/X11WindowSystem.h"

namespace kv {

CCommandWindowView::CCommandWindowView(CCommandWindow& logic, const std::string& className,
                                       CX11WindowSystem* windows)
    : QWidget(nullptr, Qt::FramelessWindowHint), m_logic(logic), m_pWindows(windows) {
  m_uId = static_cast<uint64_t>(winId());
  // With no X11 connection the window gets no class and no filter, so no outside change ever
  // reaches it.
  if (!m_pWindows) return;
  m_pWindows->SetWindowClass(m_uId, className);
  m_pWindows->SetWindowText(m_uId, "");
  QCoreApplication::instance()->installNativeEventFilter(this);
}

CCommandWindowView::~CCommandWindowView() {
  if (m_pWindows) QCoreApplication::instance()->removeNativeEventFilter(this);
}

void CCommandWindowView::SetOwnText(const std::string& text) {
  m_sText = text;
  if (m_pWindows) m_pWindows->SetWindowText(m_uId, text);
}

bool CCommandWindowView::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  if (!CX11WindowSystem::IsTextChange(message, m_uId)) return false;
  // Leave the event handler first: the answer may post to other windows.
  QMetaObject::invokeMethod(this, [this] { OnTextChanged(); }, Qt::QueuedConnection);
  // Returns false so other filters, Qt's included, still see the property event.
  return false;
}

void CCommandWindowView::OnTextChanged() {
  const std::string text = m_pWindows->WindowText(m_uId);
  if (text == m_sText) return;  // our own change coming back
  // A refused text is written back, so the window keeps showing the last stored value; the echo of
  // that write is then ignored by the check above.
  if (m_logic.OnSetText(text, m_sText) == CCommandWindow::Outcome::STORED)
    m_sText = text;
  else
    m_pWindows->SetWindowText(m_uId, m_sText);
}

CRegionWindowView::CRegionWindowView(CX11WindowSystem* windows)
    : QWidget(nullptr, Qt::FramelessWindowHint), m_pWindows(windows) {
  m_uId = static_cast<uint64_t>(winId());
  // Publishes the initial position as soon as the event loop runs.
  PostRedraw();
}

void CRegionWindowView::SetPosition(double x, double y) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_dX = x;
  m_dY = y;
}

void CRegionWindowView::PostRedraw() {
  QMetaObject::invokeMethod(
      this,
      [this] {
        char text[96];
        {
          std::lock_guard<std::mutex> lock(m_mutex);
          // Formatted under the lock, so x and y come from the same SetPosition call.
          std::snprintf(text, sizeof text, "%lf,%lf", m_dX, m_dY);
        }
        // Without X11 the text lands in the Qt window title instead.
        if (m_pWindows)
          m_pWindows->SetWindowText(m_uId, text);
        else
          setWindowTitle(text);
      },
      Qt::QueuedConnection);
}

}  // namespace kv
