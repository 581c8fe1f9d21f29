#pragma once
// The calibration panel (dialog 150): two calibration buttons and the flash write; it
// opens the full-screen calibration window and mirrors CCalibrationPanel.
#include <memory>

#include "optrim/device/TouchDevBase.h"
#include "optrim/ui/CalibrationPanel.h"
#include "optrim/ui/MessageBoxHost.h"
#include "optrim/ui/TouchDevLink.h"
#include "optrim/ui/win32/Win32Dialog.h"
#include "optrim/ui/win32/Win32FlashProgress.h"

namespace kv {

struct OptrimContext;
class CWin32CalScreenDlg;

class CWin32SettingPanelDlg final : public CWin32Dialog, public CalibrationPanelView {
 public:
  // Private message of this window: the calibration screen has closed.
  static constexpr UINT MSG_SCREEN_CLOSED = 0x83E9;

  CWin32SettingPanelDlg(OptrimContext& context, CTouchDevBase& device, OptrimHost& host,
                        PanelPlacement* placement);
  ~CWin32SettingPanelDlg() override;

  bool Start();
  CCalibrationPanel& Logic() { return *m_pLogic; }
  CWin32CalScreenDlg* Screen() { return m_pScreen.get(); }

  void Changed() override;
  void OpenScreen(bool basic) override;
  void DestroyScreen() override;
  void BringToFront() override;

 protected:
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void RememberPlace();

  OptrimContext& m_context;
  CTouchDevBase& m_device;
  OptrimHost& m_host;
  PanelPlacement* m_pPlacement;
  CTouchDevLink m_link;
  std::unique_ptr<COwnedMessageBoxes> m_pBoxes;
  std::unique_ptr<CWin32FlashProgress> m_pProgress;
  std::unique_ptr<CCalibrationPanel> m_pLogic;
  std::unique_ptr<CWin32CalScreenDlg> m_pScreen;
  bool m_bPlaced = false;
};

}  // namespace kv
