#pragma once
// The full-screen calibration window (dialog 151): topmost over the whole screen, paints
// the marks with GDI+, carries the marker and the instruction panel, runs the 100 ms timer
// and answers the logic's key polling from the keys' state (and the presses it saw since,
// so a short tap between two polls is not lost). Its questions and verdicts are owned by
// it, so they appear above it. All decisions are CCalScreen's.
#include <array>
#include <functional>
#include <memory>

#include "optrim/ui/CalScreen.h"
#include "optrim/ui/MessageBoxHost.h"
#include "optrim/ui/win32/Win32CalInstChildDlg.h"
#include "optrim/ui/win32/Win32CalTouchPointChildDlg.h"
#include "optrim/ui/win32/Win32Dialog.h"
#include "optrim/ui/win32/Win32FlashProgress.h"

namespace kv {

struct OptrimContext;

class CWin32CalScreenDlg final : public CWin32Dialog, public CalScreenView {
 public:
  // onClosed runs once the run has closed (the owner is told by a posted message).
  CWin32CalScreenDlg(SensorLink& device, OptrimContext& context, std::function<void()> onClosed);
  ~CWin32CalScreenDlg() override;

  // False when the window could not be made; the run has not started then.
  bool Start(const CalScreenSetup& setup);
  // Ends the run if it still goes (the owner destroys the screen).
  void Shutdown();
  CCalScreen& Logic() { return *m_pLogic; }

  void Changed() override;
  void PostToScreen(uint32_t message, int wParam) override;
  bool TakeKey(ScreenKey key) override;
  void CloseWindow() override;

  // The setup for the primary screen, in the pixels GetSystemMetrics reports.
  static CalScreenSetup SetupForScreen(bool basic, int rotation);
  // The virtual key of a screen key.
  static int VirtualKey(ScreenKey key);

 protected:
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  static constexpr UINT_PTR TIMER_POLL = 1;
  void RecordKey(WPARAM virtualKey, bool down);
  void PlaceChildren();
  void OnPaint(HDC dc) override;
  void SetCursorHidden(bool hidden);

  SensorLink& m_device;
  OptrimContext& m_context;
  std::function<void()> m_onClosed;
  std::unique_ptr<COwnedMessageBoxes> m_pBoxes;
  std::unique_ptr<CWin32FlashProgress> m_pProgress;
  std::unique_ptr<CCalScreen> m_pLogic;
  CWin32CalTouchPointChildDlg m_marker;
  CWin32CalInstChildDlg m_panel;
  std::array<bool, 6> m_pressed{};
  bool m_bCursorHidden = false;
  int m_iWidth = 0;
  int m_iHeight = 0;
};

}  // namespace kv
