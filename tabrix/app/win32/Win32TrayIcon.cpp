/*
 * Shows and updates a notification-area icon through Shell_NotifyIconW. After each success it
 * keeps the icon handle, id and tip, so OnShellRestarted can add the icon again when the
 * TaskbarCreated message arrives. Delete removes the icon only while it is shown.
 */
#include "tabrix/app/win32/Win32TrayIcon.h"

#include <shellapi.h>

#include <algorithm>
#include <cwchar>
#include <iterator>

#include "platform/win32/ResourceModule.h"
#include "platform/win32/Utf8Text.h"

namespace kv {

namespace {

HICON LoadTrayIcon(uint32_t iconId) {
  LPCSTR name = MAKEINTRESOURCEA(iconId);
  // The icon is loaded at the small-icon size, from the module CResourceModule::For picks for that
  // icon id.
  return static_cast<HICON>(LoadImageA(CResourceModule::For(RT_GROUP_ICON, name), name, IMAGE_ICON,
                                       GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
}

}  // namespace

CWin32TrayIcon::~CWin32TrayIcon() {
  Delete();
  if (m_hIcon) DestroyIcon(m_hIcon);
}

UINT CWin32TrayIcon::ShellRestartedMessage() {
  // Registering the same name returns the same id in every process; the static registers it once.
  static const UINT message = RegisterWindowMessageA("TaskbarCreated");
  return message;
}

bool CWin32TrayIcon::Notify(DWORD action, uint32_t iconId, const std::string& tip) {
  HICON icon = LoadTrayIcon(iconId);
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = m_hOwner;
  data.uID = m_uId;
  data.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE;
  data.uCallbackMessage = CALLBACK_MESSAGE;
  data.hIcon = icon;
  const std::wstring wide = Widen(tip);
  // data{} has already zeroed szTip, so copying at most size − 1 characters leaves it terminated:
  // 127 for a 128-character buffer.
  size_t length = std::min(wide.size(), std::size(data.szTip) - 1);
  // A long tip is cut between letters, never inside a surrogate pair.
  if (length < wide.size() && length > 0 && IS_HIGH_SURROGATE(wide[length - 1])) --length;
  std::wmemcpy(data.szTip, wide.data(), length);
  // Without an owner window the shell is not called and the new icon is freed.
  const bool ok = m_hOwner && Shell_NotifyIconW(action, &data);
  if (!ok) {
    if (icon) DestroyIcon(icon);
    return false;
  }
  // The shell has copied the picture: the one it showed before can go.
  if (m_hIcon) DestroyIcon(m_hIcon);
  m_hIcon = icon;
  m_uIconId = iconId;
  m_sTip = tip;
  m_bShown = true;
  return true;
}

void CWin32TrayIcon::Delete() {
  if (!m_bShown) return;
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = m_hOwner;
  data.uID = m_uId;
  Shell_NotifyIconW(NIM_DELETE, &data);
  m_bShown = false;
}

void CWin32TrayIcon::OnShellRestarted() {
  if (!m_bShown) return;
  // The flag is cleared so Delete and the shown state start fresh. The tip is copied because Add
  // stores its argument into m_sTip.
  m_bShown = false;
  const std::string tip = m_sTip;
  Add(m_uIconId, tip);
}

}  // namespace kv
