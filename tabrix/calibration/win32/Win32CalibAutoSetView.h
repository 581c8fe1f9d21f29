#pragma once
// The label a preset hot key shows on Windows: the preset's name, white on navy, centred on
// the screen, 70 % opaque, closing itself after 500 ms. Run waits for it, modally.
#include <string>

#include "resources/StringTable.h"
#include "tabrix/calibration/win32/Win32ModalDialog.h"

namespace kv {

class CWin32CalibAutoSetView final : public CWin32ModalDialog {
 public:
  CWin32CalibAutoSetView(const CStringTable& strings, int preset);
  ~CWin32CalibAutoSetView() override;

 private:
  void OnInit() override;
  bool OnCommand(int control, int code) override;
  bool OnOther(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result) override;
  void FitText();
  void MakeTranslucent();

  std::string m_sText;
  HBRUSH m_hNavy = nullptr;
};

}  // namespace kv
