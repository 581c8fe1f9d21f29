#pragma once
// The screen-saver question as a dialog: question icon, the two lines, the check box and
// Yes / No. Closing it answers No, with the check box as it stands.
#include "tabrix/firmware/AskReleasePasswordDlg.h"
#include "tabrix/ui/win32/Win32Dialog.h"

namespace kv {

class CWin32AskReleasePasswordView final : public CWin32Dialog {
 public:
  static constexpr uint32_t DIALOG_ID = 400;
  explicit CWin32AskReleasePasswordView(CAskReleasePasswordDlg& logic)
      : CWin32Dialog(DIALOG_ID), m_logic(logic) {}

 protected:
  void OnInit() override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result) override;

 private:
  CAskReleasePasswordDlg& m_logic;
};

}  // namespace kv
