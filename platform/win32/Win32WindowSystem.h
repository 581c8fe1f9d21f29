#pragma once
// WindowSystem on Windows: FindWindowA, EnumWindows with GetWindowThreadProcessId,
// SetForegroundWindow, PostMessageA and the window texts (WM_GETTEXT / WM_SETTEXT, which
// Windows carries across processes). A window id is the HWND's value.
//
// Texts come from other programs and are taken as bytes, whatever they hold, cut at
// MAX_TEXT: no window name of interest comes near that.
#include <windows.h>
// The interface's names, not the system's ANSI/wide switches: callers here use the A calls.
#undef FindWindow
#undef PostMessage

#include "platform/WindowSystem.h"

namespace kv {

class CWin32WindowSystem final : public WindowSystem {
 public:
  static constexpr size_t MAX_TEXT = 64 * 1024;

  bool Available() override;
  WindowId FindWindow(const std::string* className, const std::string* name) override;
  std::vector<WindowId> WindowsOfProcess(uint32_t processId) override;
  bool SetForeground(WindowId window) override;
  bool PostMessage(WindowId window, uint32_t message, uint64_t wParam, int64_t lParam) override;
  std::string WindowText(WindowId window) override;
  bool SetWindowText(WindowId window, const std::string& text) override;
  // A window's class is fixed when it is made: true only when it already is that class.
  bool SetWindowClass(WindowId window, const std::string& className) override;

  // The text a WM_SETTEXT from another program carries (its lParam), cut at MAX_TEXT.
  static std::string ReceivedText(LPARAM lParam);
  static HWND Handle(WindowId window) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(window)); }
  static WindowId Id(HWND window) { return static_cast<WindowId>(reinterpret_cast<uintptr_t>(window)); }
};

}  // namespace kv
