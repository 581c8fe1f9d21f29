/*
 * Connects a page object to its dialog window. Describe puts this object's address in the
 * PROPSHEETPAGEA's lParam. DialogProc reads it back at WM_INITDIALOG, stores it in DWLP_USER and
 * routes every later message through Handle to the virtual hooks. Initialisation runs in a fixed
 * order: window handle, tool tips, optional font, the derived OnInit, then text fitting.
 */
#include "tabrix/ui/win32/Win32PropertyPage.h"

#include <commctrl.h>

#include "platform/win32/ResourceModule.h"
#include "tabrix/ui/win32/Win32TextFit.h"

namespace kv {

PROPSHEETPAGEA CWin32PropertyPage::Describe() {
  PROPSHEETPAGEA page{};
  page.dwSize = sizeof page;
  page.dwFlags = PSP_USETITLE;
  const LPCSTR name = MAKEINTRESOURCEA(m_uDialogId);
  // The dialog is loaded from whichever instance handle CResourceModule::For returns for this
  // template name.
  page.hInstance = CResourceModule::For(RT_DIALOG, name);
  page.pszTemplate = name;
  page.pszTitle = m_sCaption.c_str();
  page.pfnDlgProc = &CWin32PropertyPage::DialogProc;
  page.lParam = reinterpret_cast<LPARAM>(this);
  return page;
}

bool CWin32PropertyPage::Inside(int id, POINT screen) const {
  RECT rect;
  HWND control = Item(id);
  return control && GetWindowRect(control, &rect) && PtInRect(&rect, screen);
}

INT_PTR CALLBACK CWin32PropertyPage::DialogProc(HWND window, UINT message, WPARAM wParam,
                                                LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    const auto* page = reinterpret_cast<const PROPSHEETPAGEA*>(lParam);
    auto* self = reinterpret_cast<CWin32PropertyPage*>(page->lParam);
    // Messages that arrive before WM_INITDIALOG find DWLP_USER still zero and get FALSE below.
    SetWindowLongPtrA(window, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
    self->m_hWnd = window;
    self->m_tips.Create(window);
    if (self->m_hFont) {
      SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(self->m_hFont), FALSE);
      for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(self->m_hFont), FALSE);
    }
    self->OnInit();
    // Runs after OnInit, so it sees the contents and font the page has just set.
    CWin32TextFit::Fit(window, false);
    return TRUE;
  }
  auto* self = reinterpret_cast<CWin32PropertyPage*>(GetWindowLongPtrA(window, DWLP_USER));
  return self ? self->Handle(message, wParam, lParam) : FALSE;
}

INT_PTR CWin32PropertyPage::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_HSCROLL:
      OnHScroll(reinterpret_cast<HWND>(lParam));
      return TRUE;
    case WM_DRAWITEM:
      return OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)) ? TRUE : FALSE;
    case WM_TIMER:
      OnTimer(wParam);
      return TRUE;
    case WM_LBUTTONUP: {
      // Client coordinates are signed 16-bit values; the short cast keeps negative positions
      // negative.
      POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      ClientToScreen(m_hWnd, &p);
      OnLButtonUp(p);
      return TRUE;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->code == PSN_SETACTIVE) {
        OnActivate();
        // A result of zero accepts the activation.
        SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, 0);
        return TRUE;
      }
      if (header->code == PSN_APPLY) {
        // Any page that receives PSN_APPLY marks the whole sheet accepted; only the flag is set
        // here and nothing is stored.
        if (m_pAccepted) *m_pAccepted = true;
        SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, PSNRET_NOERROR);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

}  // namespace kv
