#pragma once
// The calibration selection dialog on Windows: Simple with its "SIZE" presets, Advanced
// with its options, the current resolution, the two hot key buttons, OK, Cancel and Apply.
// It mirrors the logic's controls after every call and hands the radio choices back.
#include <functional>

#include "resources/StringTable.h"
#include "tabrix/calibration/CalibSelectDlg.h"
#include "tabrix/calibration/win32/Win32ModalDialog.h"

namespace kv {

class CWin32CalibSelectView final : public CWin32ModalDialog {
 public:
  // openHotKey runs the hot key dialog for key 0 or 1 over the given window; true when a
  // key was changed. openPrevious runs the list of kept calibrations; without it there is
  // no button.
  CWin32CalibSelectView(CCalibSelectDlg& logic, const CStringTable& strings,
                        std::function<bool(int, HWND)> openHotKey,
                        std::function<void(HWND)> openPrevious = {});
  const SelectionResult& Result() const { return m_result; }

 private:
  void OnInit() override;
  bool OnCommand(int control, int code) override;
  void SetTexts();
  void AddTips();
  void Sync();
  void SyncSimple(const CalibSelectControls& c);
  void SyncAdvanced(const CalibSelectControls& c);
  void OpenHotKey(int key);

  CCalibSelectDlg& m_logic;
  const CStringTable& m_strings;
  std::function<bool(int, HWND)> m_openHotKey;
  std::function<void(HWND)> m_openPrevious;
  SelectionResult m_result;
  SIZE m_optionGroup{};  // group 1016 as the resource has it, with both options
};

}  // namespace kv
