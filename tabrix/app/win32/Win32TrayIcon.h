#pragma once
// The one tray icon of the program through Shell_NotifyIconW: its picture is an icon
// resource of the program (or of the language module), its tool tip at most 127 letters,
// its clicks come to the owner window as the callback message. When the shell starts
// again (Explorer restarted: "TaskbarCreated") the icon is added again as it was.
#include <windows.h>

#include <shellapi.h>

#include <cstdint>
#include <string>

namespace kv {

class CWin32TrayIcon {
 public:
  static constexpr UINT CALLBACK_MESSAGE = WM_USER + 0x1000;  // 5120

  CWin32TrayIcon(HWND owner, UINT id) : m_hOwner(owner), m_uId(id) {}
  ~CWin32TrayIcon();
  CWin32TrayIcon(const CWin32TrayIcon&) = delete;
  CWin32TrayIcon& operator=(const CWin32TrayIcon&) = delete;

  bool Add(uint32_t iconId, const std::string& tip) { return Notify(NIM_ADD, iconId, tip); }
  bool Modify(uint32_t iconId, const std::string& tip) { return Notify(NIM_MODIFY, iconId, tip); }
  void Delete();
  bool Shown() const { return m_bShown; }
  uint32_t IconId() const { return m_uIconId; }
  // The shell came back: the icon it lost is added again.
  void OnShellRestarted();
  static UINT ShellRestartedMessage();

 private:
  bool Notify(DWORD action, uint32_t iconId, const std::string& tip);

  HWND m_hOwner;
  UINT m_uId;
  HICON m_hIcon = nullptr;
  uint32_t m_uIconId = 0;
  std::string m_sTip;
  bool m_bShown = false;
};

}  // namespace kv
