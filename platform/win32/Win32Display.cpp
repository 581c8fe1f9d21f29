/*
 * Answers the primary screen's size, rotation and refresh rate from GetSystemMetrics and the
 * current display mode. Watch registers a WM_DISPLAYCHANGE handler on a CMessageWindow and records
 * the window and the handler id so that Unwatch or the destructor can remove it.
 */
#include "platform/win32/Win32Display.h"

namespace kv {

CWin32Display::~CWin32Display() { Unwatch(); }

void CWin32Display::PrimaryScreenSize(uint32_t* width, uint32_t* height) {
  // A metric that is zero or negative is reported as 0.
  const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  *width = cx > 0 ? static_cast<uint32_t>(cx) : 0;
  *height = cy > 0 ? static_cast<uint32_t>(cy) : 0;
}

int32_t CWin32Display::RotationDegrees() {
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  // When the mode cannot be read or carries no orientation, the rotation is taken as 0.
  if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode) || !(mode.dmFields & DM_DISPLAYORIENTATION))
    return 0;
  switch (mode.dmDisplayOrientation) {
    case DMDO_90: return 90;
    case DMDO_180: return 180;
    case DMDO_270: return 270;
    default: return 0;
  }
}

DisplayMode CWin32Display::CurrentMode() {
  DisplayMode result;
  PrimaryScreenSize(&result.m_uWidth, &result.m_uHeight);
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  if (EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode) && (mode.dmFields & DM_DISPLAYFREQUENCY)) {
    // 0 and 1 stand for the hardware's default rate, which is not known.
    result.m_uRefreshHz = mode.dmDisplayFrequency > 1 ? mode.dmDisplayFrequency : 0;
  }
  return result;
}

void CWin32Display::Watch(CMessageWindow& window, std::function<void(uint32_t, uint32_t)> changed) {
  // Any earlier watch is removed first, so only one handler is registered at a time.
  Unwatch();
  m_pWindow = &window;
  m_iHandler = window.AddHandler(WM_DISPLAYCHANGE, [changed = std::move(changed)](UINT, WPARAM, LPARAM lParam,
                                                                                 LRESULT*) {
    // The message packs the width in the low word of lParam and the height in the high word.
    changed(LOWORD(lParam), HIWORD(lParam));
    return false;  // the default handling stays
  });
}

void CWin32Display::Unwatch() {
  // Clearing the pointer makes a second Unwatch do nothing.
  if (m_pWindow) m_pWindow->RemoveHandler(m_iHandler);
  m_pWindow = nullptr;
}

}  // namespace kv
