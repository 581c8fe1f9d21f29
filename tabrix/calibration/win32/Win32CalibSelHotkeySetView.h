#pragma once
// The hot key dialog on Windows: "CTRL + SHIFT +" and a drop-down list of the keys that
// are free now. OK ends it only when the logic took the key.
#include "resources/StringTable.h"
#include "tabrix/calibration/CalibSelHotkeySetDlg.h"
#include "tabrix/calibration/win32/Win32ModalDialog.h"

namespace kv {

class CWin32CalibSelHotkeySetView final : public CWin32ModalDialog {
 public:
  CWin32CalibSelHotkeySetView(CCalibSelHotkeySetDlg& logic, const CStringTable& strings);

 private:
  void OnInit() override;
  bool OnCommand(int control, int code) override;

  CCalibSelHotkeySetDlg& m_logic;
  const CStringTable& m_strings;
};

}  // namespace kv
