/*
 * Runs dialogs built from templates. Template finds the dialog id's template in the module
 * CResourceModule::For returns. RunModal and Create pass that template to DialogBoxIndirectParamW
 * or CreateDialogIndirectParamW, with this as the parameter. At WM_INITDIALOG, DialogProc stores
 * the object, sets m_hWnd, calls the derived OnInit and then CWin32TextFit::Fit; it hands every
 * later message to OnMessage.
 */
#include "tabrix/ui/win32/Win32Dialog.h"

#include "platform/win32/ResourceModule.h"
#include "tabrix/ui/win32/Win32TextFit.h"

namespace kv {

CWin32Dialog::~CWin32Dialog() {
  // Only a modeless window is destroyed here; a modal one has already ended through EndDialog. The
  // user data is cleared first, so messages sent during destruction do not reach the object being
  // destroyed.
  if (m_hWnd && !m_bModal) {
    SetWindowLongPtrW(m_hWnd, DWLP_USER, 0);
    DestroyWindow(m_hWnd);
  }
}

const DLGTEMPLATE* CWin32Dialog::Template(HINSTANCE* module) const {
  const LPCSTR name = MAKEINTRESOURCEA(m_uDialogId);
  *module = CResourceModule::For(RT_DIALOG, name);
  HRSRC found = FindResourceA(*module, name, RT_DIALOG);
  // Returns null if either the lookup or the load fails.
  HGLOBAL loaded = found ? LoadResource(*module, found) : nullptr;
  return loaded ? static_cast<const DLGTEMPLATE*>(LockResource(loaded)) : nullptr;
}

INT_PTR CWin32Dialog::RunModal(HWND parent) {
  HINSTANCE module = nullptr;
  const DLGTEMPLATE* dialog = Template(&module);
  if (!dialog) return -1;
  m_bModal = true;
  const INT_PTR result = DialogBoxIndirectParamW(module, dialog, parent, &CWin32Dialog::DialogProc,
                                                 reinterpret_cast<LPARAM>(this));
  // The dialog window is gone once DialogBoxIndirectParamW returns; clearing m_hWnd keeps Item and
  // End from using the old handle.
  m_hWnd = nullptr;
  return result;
}

HWND CWin32Dialog::Create(HWND parent) {
  HINSTANCE module = nullptr;
  const DLGTEMPLATE* dialog = Template(&module);
  if (!dialog) return nullptr;
  m_bModal = false;
  return CreateDialogIndirectParamW(module, dialog, parent, &CWin32Dialog::DialogProc,
                                    reinterpret_cast<LPARAM>(this));
}

void CWin32Dialog::End(INT_PTR result) {
  if (m_hWnd && m_bModal) EndDialog(m_hWnd, result);
}

INT_PTR CALLBACK CWin32Dialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<CWin32Dialog*>(lParam);
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    self->m_hWnd = window;
    self->OnInit();
    // Fit runs after OnInit, so it works on the texts that OnInit has just set.
    CWin32TextFit::Fit(window, true);
    return TRUE;
  }
  auto* self = reinterpret_cast<CWin32Dialog*>(GetWindowLongPtrW(window, DWLP_USER));
  // Messages that arrive before WM_INITDIALOG find no object and get FALSE, which leaves them to
  // the default dialog handling.
  if (!self) return FALSE;
  INT_PTR result = FALSE;
  if (!self->OnMessage(message, wParam, lParam, &result)) return FALSE;
  return result;
}

}  // namespace kv
