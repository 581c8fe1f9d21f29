/*
 * Keeps one tool tip window owned by the dialog and registers tips on it. Create must run first;
 * until it has made the window, Add and AddDisabled do nothing. Add keys a tip by the control's
 * handle and subclasses the control. AddDisabled keys it by the control's id plus 0x10000 over a
 * fixed dialog rectangle, and first deletes the handle-keyed tool for the same control.
 */
#include "tabrix/ui/win32/Win32ToolTips.h"

#include <commctrl.h>

#include "tabrix/ui/win32/Win32Text.h"

namespace kv {

CWin32ToolTips::~CWin32ToolTips() {
  if (m_hTips) DestroyWindow(m_hTips);
}

void CWin32ToolTips::Create(HWND dialog) {
  m_hDialog = dialog;
  m_hTips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog,
                            nullptr, nullptr, nullptr);
  // Long tips break into lines instead of running off the screen.
  if (m_hTips) SendMessageW(m_hTips, TTM_SETMAXTIPWIDTH, 0, 400);
}

void CWin32ToolTips::Add(HWND control, const std::string& text) {
  if (!m_hTips || !control || text.empty()) return;
  std::wstring wide = Widen(text);
  TOOLINFOW info{};
  info.cbSize = sizeof info;
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = m_hDialog;
  info.uId = reinterpret_cast<UINT_PTR>(control);
  // The pointer into `wide` is only used during the synchronous TTM_ADDTOOLW below, while the
  // string is still alive.
  info.lpszText = wide.data();
  SendMessageW(m_hTips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

void CWin32ToolTips::AddDisabled(HWND control, const std::string& text) {
  if (!m_hTips || !control || text.empty()) return;
  std::wstring wide = Widen(text);
  RECT rect;
  GetWindowRect(control, &rect);
  // The rectangle is taken once, in dialog client coordinates, so a later move of the control is
  // not followed.
  MapWindowPoints(nullptr, m_hDialog, reinterpret_cast<POINT*>(&rect), 2);
  TOOLINFOW info{};
  info.cbSize = sizeof info;
  info.uFlags = TTF_SUBCLASS;
  info.hwnd = m_hDialog;
  // The id is kept apart from handle-keyed tools; control id 5 becomes 0x10005, and repeated calls
  // for one control reuse the same id.
  info.uId = static_cast<UINT_PTR>(GetDlgCtrlID(control)) + 0x10000;
  info.rect = rect;
  info.lpszText = wide.data();
  // Replaces an earlier enabled-control tip of the same control.
  TOOLINFOW old{};
  old.cbSize = sizeof old;
  old.hwnd = m_hDialog;
  old.uId = reinterpret_cast<UINT_PTR>(control);
  // The delete uses the same dialog and handle key that Add registered.
  SendMessageW(m_hTips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&old));
  SendMessageW(m_hTips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

}  // namespace kv
