#pragma once
// A dialog from a template of the resource module (a language module's template first),
// run modally or created modeless, whose messages go to the view that derives from it.
#include <windows.h>

#include <cstdint>

namespace kv {

class CWin32Dialog {
 public:
  explicit CWin32Dialog(uint32_t dialogId) : m_uDialogId(dialogId) {}
  virtual ~CWin32Dialog();
  CWin32Dialog(const CWin32Dialog&) = delete;
  CWin32Dialog& operator=(const CWin32Dialog&) = delete;

  // Modal: the value EndDialog was given, -1 when the template is missing.
  INT_PTR RunModal(HWND parent);
  // Modeless: the window, null when the template is missing. Destroyed with this object.
  HWND Create(HWND parent);
  HWND Window() const { return m_hWnd; }
  void End(INT_PTR result);

 protected:
  virtual void OnInit() = 0;
  // True when the message was handled; *result is then the dialog procedure's answer.
  virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result) = 0;
  HWND Item(int id) const { return GetDlgItem(m_hWnd, id); }

  HWND m_hWnd = nullptr;

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  const DLGTEMPLATE* Template(HINSTANCE* module) const;

  uint32_t m_uDialogId;
  bool m_bModal = false;
};

}  // namespace kv
