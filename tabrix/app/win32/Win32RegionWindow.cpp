/*
 * Keeps the last region point under a mutex: SetPosition writes it from the worker's thread, and
 * ShowPosition reads it on the window's thread when REDRAW_MESSAGE arrives. The constructor shows
 * the starting point, "0.000000,0.000000", at once.
 */
#include "tabrix/app/win32/Win32RegionWindow.h"

#include <cstdio>

namespace kv {

CWin32RegionWindow::CWin32RegionWindow() : m_window(CMessageWindow::Kind::HIDDEN_TOP_LEVEL) {
  m_iHandler = m_window.AddHandler(REDRAW_MESSAGE, [this](UINT, WPARAM, LPARAM, LRESULT*) {
    ShowPosition();
    return true;
  });
  ShowPosition();
}

CWin32RegionWindow::~CWin32RegionWindow() { m_window.RemoveHandler(m_iHandler); }

uint64_t CWin32RegionWindow::Handle() const {
  // The handle is widened through uintptr_t to a fixed 64-bit value.
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(m_window.Handle()));
}

void CWin32RegionWindow::SetPosition(double x, double y) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_dX = x;
  m_dY = y;
}

void CWin32RegionWindow::PostRedraw() {
  if (m_window.Handle()) PostMessageA(m_window.Handle(), REDRAW_MESSAGE, 0, 0);
}

void CWin32RegionWindow::ShowPosition() {
  // "%lf" of the largest double is over 300 characters: room for two, never cut.
  char text[2 * 320 + 2];
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Formatting under the lock keeps x and y from the same SetPosition call.
    std::snprintf(text, sizeof text, "%lf,%lf", m_dX, m_dY);
  }
  if (m_window.Handle()) SetWindowTextA(m_window.Handle(), text);
}

}  // namespace kv
