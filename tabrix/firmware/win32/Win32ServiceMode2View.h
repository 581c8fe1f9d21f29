#pragma once
// The service-mode dialog of firmware-managed models (dialog 260): USB part, version,
// verdict (coloured for the button unit) and checksum, and OK.
#include "resources/StringTable.h"
#include "tabrix/firmware/ServiceMode2Dlg.h"
#include "tabrix/ui/win32/Win32Dialog.h"

namespace kv {

class CWin32ServiceMode2View final : public CWin32Dialog {
 public:
  CWin32ServiceMode2View(const CServiceMode2Dlg& logic, const CStringTable& strings)
      : CWin32Dialog(CServiceMode2Dlg::DIALOG_ID), m_logic(logic), m_strings(strings) {}

 protected:
  void OnInit() override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result) override;

 private:
  const CServiceMode2Dlg& m_logic;
  const CStringTable& m_strings;
};

}  // namespace kv
