#include "tabrix/calibration/win32/Win32ModalDialog.h"

#include "platform/win32/ResourceModule.h"

namespace kv {

INT_PTR CWin32ModalDialog::Run(HWND parent) {
  LPCSTR name = MAKEINTRESOURCEA(m_iTemplate);
  const INT_PTR result = DialogBoxParamA(CResourceModule::For(RT_DIALOG, name), name, parent,
                                         &Procedure, reinterpret_cast<LPARAM>(this));
  m_hWnd = nullptr;
  return result;
}

bool CWin32ModalDialog::OnOther(UINT, WPARAM, LPARAM, INT_PTR*) { return false; }

INT_PTR CALLBACK CWin32ModalDialog::Procedure(HWND dialog, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    auto* self = reinterpret_cast<CWin32ModalDialog*>(lParam);
    self->m_hWnd = dialog;
    self->OnInit();
    if (self->m_opened) {
      // Posted, so that it runs once the dialog shows, inside its loop.
      PostMessageA(dialog, WM_APP, 0, 0);
    }
    return TRUE;
  }
  auto* self = reinterpret_cast<CWin32ModalDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
  if (!self) return FALSE;
  if (message == WM_APP && self->m_opened) {
    auto opened = std::move(self->m_opened);
    self->m_opened = nullptr;
    // The modal loop shows the dialog once its queue is empty; a handler that pumps on its
    // own would keep it hidden.
    ShowWindow(dialog, SW_SHOW);
    opened(dialog);
    return TRUE;
  }
  if (message == WM_COMMAND) return self->OnCommand(LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
  INT_PTR result = FALSE;
  if (self->OnOther(message, wParam, lParam, &result)) {
    // The colour messages answer with the brush itself.
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) return result;
    SetWindowLongPtrA(dialog, DWLP_MSGRESULT, result);
    return TRUE;
  }
  return FALSE;
}

}  // namespace kv
