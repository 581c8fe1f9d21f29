#pragma once
// The hidden main dialog (104): owns the sensor window and the calibration panel and takes
// the private messages the windows post to it. Ending the program posts WM_QUIT.
#include <memory>

#include "optrim/ui/CalibrationPanel.h"
#include "optrim/ui/OptrimHost.h"
#include "optrim/ui/win32/Win32Dialog.h"

namespace kv {

struct OptrimContext;
class CWin32TevraDlg;
class CWin32SettingPanelDlg;

class CWin32MainDlg final : public CWin32Dialog, public OptrimHost {
 public:
  explicit CWin32MainDlg(OptrimContext& context);
  ~CWin32MainDlg() override;

  // False when a window could not be made.
  bool Start();
  void PostToMain(uint32_t message, int wParam, CTouchDevBase* device) override;
  CWin32TevraDlg* SensorWindow() { return m_pSensor.get(); }
  CWin32SettingPanelDlg* Panel() { return m_pPanel.get(); }
  // The modeless windows whose keyboard the message loop routes (IsDialogMessage).
  bool RouteDialogMessage(MSG* msg);

 protected:
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OpenPanel(CTouchDevBase* device);
  void ClosePanel();

  OptrimContext& m_context;
  std::unique_ptr<CWin32TevraDlg> m_pSensor;
  std::unique_ptr<CWin32SettingPanelDlg> m_pPanel;
  PanelPlacement m_placement;
  bool m_bEnding = false;
};

}  // namespace kv
