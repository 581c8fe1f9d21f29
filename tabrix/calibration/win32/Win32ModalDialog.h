#pragma once
// A modal dialog from a template (a language module's first): the derived view fills it
// at WM_INITDIALOG and answers its commands; Run returns how it ended (IDOK, IDCANCEL, or
// -1 when the template could not be made into a dialog).
#include <windows.h>

#include <functional>

namespace kv {

class CWin32ModalDialog {
 public:
  explicit CWin32ModalDialog(int templateId) : m_iTemplate(templateId) {}
  virtual ~CWin32ModalDialog() = default;
  CWin32ModalDialog(const CWin32ModalDialog&) = delete;
  CWin32ModalDialog& operator=(const CWin32ModalDialog&) = delete;

  INT_PTR Run(HWND parent);
  // Runs once the dialog is filled, inside its modal loop (tests drive it from there).
  void OnOpened(std::function<void(HWND)> opened) { m_opened = std::move(opened); }
  HWND Handle() const { return m_hWnd; }

 protected:
  virtual void OnInit() = 0;
  // A control's notification; true when handled.
  virtual bool OnCommand(int control, int code) = 0;
  // Other messages; true when handled (*result is then the dialog's answer).
  virtual bool OnOther(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result);
  void End(INT_PTR result) { EndDialog(m_hWnd, result); }

  HWND m_hWnd = nullptr;

 private:
  static INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

  int m_iTemplate;
  std::function<void(HWND)> m_opened;
};

}  // namespace kv
