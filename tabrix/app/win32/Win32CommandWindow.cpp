#include "tabrix/app/win32/Win32CommandWindow.h"

#include "platform/win32/Win32WindowSystem.h"

namespace kv {

CWin32CommandWindow::CWin32CommandWindow(CCommandWindow& logic, const std::string& className)
    : m_logic(logic), m_window(CMessageWindow::Kind::HIDDEN_TOP_LEVEL, className) {
  m_iHandler = m_window.AddHandler(WM_SETTEXT, [this](UINT, WPARAM, LPARAM lParam, LRESULT* result) {
    if (!OnSetText(lParam)) return false;  // stored: the window keeps the text as usual
    *result = TRUE;
    return true;
  });
}

CWin32CommandWindow::~CWin32CommandWindow() { m_window.RemoveHandler(m_iHandler); }

void CWin32CommandWindow::SetOwnText(const std::string& text) {
  // Set first: the WM_SETTEXT that follows then is our own text coming back.
  m_sText = text;
  if (Handle()) SetWindowTextA(Handle(), text.c_str());
}

// True when the text is answered or refused, so that the window's text stays ours.
bool CWin32CommandWindow::OnSetText(LPARAM lParam) {
  // Another program's bytes: cut at the window system's bound, taken as they come.
  const std::string text = CWin32WindowSystem::ReceivedText(lParam);
  if (m_logic.OnSetText(text, m_sText) != CCommandWindow::Outcome::STORED) return true;
  m_sText = text;
  return false;
}

}  // namespace kv
