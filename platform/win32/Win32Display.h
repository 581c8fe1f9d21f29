#pragma once
// The primary screen as Windows reports it: GetSystemMetrics for the size,
// EnumDisplaySettingsA of the current mode for the refresh rate and the rotation, and
// WM_DISPLAYCHANGE (a broadcast: a hidden top-level window) for changes. The sizes are
// device pixels when the program is DPI aware, which its manifest declares.
#include <functional>

#include "platform/Display.h"
#include "platform/win32/MessageWindow.h"

namespace kv {

class CWin32Display final : public Display {
 public:
  CWin32Display() = default;
  ~CWin32Display() override;
  CWin32Display(const CWin32Display&) = delete;
  CWin32Display& operator=(const CWin32Display&) = delete;

  void PrimaryScreenSize(uint32_t* width, uint32_t* height) override;
  int32_t RotationDegrees() override;
  DisplayMode CurrentMode() override;

  // changed(width, height) runs on the window's thread after each WM_DISPLAYCHANGE, with
  // the size the message carries. One watch at a time; Unwatch (or destruction) ends it.
  void Watch(CMessageWindow& window, std::function<void(uint32_t width, uint32_t height)> changed);
  void Unwatch();

 private:
  CMessageWindow* m_pWindow = nullptr;
  int m_iHandler = 0;
};

}  // namespace kv
