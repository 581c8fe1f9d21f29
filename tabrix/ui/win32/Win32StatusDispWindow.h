#pragma once
// The test information display (dialog 134) as a modeless window: it owns its logic, runs
// the 100 ms refresh timer and mirrors the logic's fields into its controls. Enter and Esc
// do nothing; closing only hides it. The manual calibration area below "Debug" is in the
// template but stays cut off, as it always has been.
#include <functional>
#include <string>
#include <vector>

#include "tabrix/ui/StatusDispDlg.h"
#include "tabrix/ui/win32/Win32Dialog.h"

namespace kv {

class CWin32StatusDispWindow final : public CWin32Dialog, public StatusDispView {
 public:
  using ServiceModeRunner = std::function<void(bool firmwareManaged)>;
  // Field indexes in the template's order (control IDC_STATUS_FIELD_FIRST + index).
  enum FieldIndex { MODEL, DRIVER_VERSION, INPUT_MODE, TOUCH_MODE, BUTTON1, BUTTON2,
                    IND_L, IND_B1, IND_B2, MOUSE, ROTATION, DBL_WIDTH, DBL_TIME, FIELD_COUNT };

  CWin32StatusDispWindow(StatusDispContext context, ServiceModeRunner runner);

  CStatusDispDlg& Logic() { return m_logic; }
  void Mirror();
  std::string FieldText(FieldIndex index) const;
  bool RefreshRunning() const { return m_bTimer; }

  void StartTimer(uint32_t id, uint32_t ms) override;
  void StopTimer(uint32_t id) override;
  void RunServiceMode(bool firmwareManaged) override;
  void HideWindow() override;

 protected:
  void OnInit() override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result) override;

 private:
  void SetTexts();
  void CutOffDebugArea();
  void OnCommand(int id, int code);
  void MirrorLists();

  CStatusDispDlg m_logic;
  const CStringTable& m_strings;
  ServiceModeRunner m_runner;
  bool m_bTimer = false;
  std::vector<std::string> m_shownAddresses;
};

}  // namespace kv
