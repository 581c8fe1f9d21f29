#pragma once
// The list of kept calibrations of the current resolution with Restore and Cancel; a
// double click restores too. Without any, the list gives way to a line that says so.
#include <string>

#include "resources/StringTable.h"
#include "tabrix/calibration/PreviousCalibrations.h"
#include "tabrix/calibration/win32/Win32ModalDialog.h"

namespace kv {

class CWin32PreviousCalibrationsView final : public CWin32ModalDialog {
 public:
  CWin32PreviousCalibrationsView(CPreviousCalibrations& logic, const CStringTable& strings,
                                 const std::string& cancelText);

 private:
  void OnInit() override;
  bool OnCommand(int control, int code) override;
  void Restore();
  void FitList();

  CPreviousCalibrations& m_logic;
  const CStringTable& m_strings;
  std::string m_sCancel;
};

}  // namespace kv
