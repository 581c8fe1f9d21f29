#include "tabrix/app/win32/Win32AboutBox.h"

#include <algorithm>

#include "platform/win32/ResourceModule.h"
#include "platform/win32/Utf8Text.h"
#include "tabrix/app/win32/AppResourceIds.h"

namespace kv {

namespace {
constexpr UINT PROGRAM_ICON_ID = 128;
}

void CWin32AboutBox::Run(HWND owner) {
  LPCSTR name = MAKEINTRESOURCEA(IDD_TABRIX_ABOUT);
  DialogBoxParamA(CResourceModule::For(RT_DIALOG, name), name, owner, &CWin32AboutBox::Procedure,
                  reinterpret_cast<LPARAM>(this));
  // DialogBoxParamA returns only after EndDialog, so the static control no longer uses the icon
  // here.
  if (m_hIcon) DestroyIcon(m_hIcon);
  m_hIcon = nullptr;
}

INT_PTR CALLBACK CWin32AboutBox::Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    reinterpret_cast<CWin32AboutBox*>(lParam)->OnInit(dialog);
    return TRUE;
  }
  // OK and Cancel (which Escape and the close box also send) end the box; returning FALSE leaves
  // every other message to default dialog handling.
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

void CWin32AboutBox::OnInit(HWND dialog) {
  SetWindowTextUtf8(dialog, m_logic.Caption());
  SetWindowTextUtf8(GetDlgItem(dialog, IDC_ABOUT_VERSION), m_logic.VersionLine());
  SetWindowTextUtf8(GetDlgItem(dialog, IDC_ABOUT_COPYRIGHT), m_logic.Copyright());
  SetWindowTextUtf8(GetDlgItem(dialog, IDOK), m_sOkText);
  LPCSTR icon = MAKEINTRESOURCEA(PROGRAM_ICON_ID);
  // Loads a 32 by 32 icon from the program's icon group, in whichever module CResourceModule gives
  // for that resource.
  m_hIcon = static_cast<HICON>(LoadImageA(CResourceModule::For(RT_GROUP_ICON, icon), icon, IMAGE_ICON, 32, 32, 0));
  SendDlgItemMessageA(dialog, IDC_ABOUT_ICON, STM_SETICON, reinterpret_cast<WPARAM>(m_hIcon), 0);
  FitTexts(dialog);
}

// A long version or copyright line (a language module's, a long product name) widens
// its control, moves OK along and widens the box.
void CWin32AboutBox::FitTexts(HWND dialog) {
  HWND version = GetDlgItem(dialog, IDC_ABOUT_VERSION);
  HWND copyright = GetDlgItem(dialog, IDC_ABOUT_COPYRIGHT);
  HWND ok = GetDlgItem(dialog, IDOK);
  if (!version || !copyright || !ok) return;
  HDC dc = GetDC(dialog);
  // The dialog's font is selected into the DC so the measured widths match what the controls draw.
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0)));
  int needed = 0;
  for (const std::string* text : {&m_logic.VersionLine(), &m_logic.Copyright()}) {
    RECT r{0, 0, 0, 0};
    const std::wstring wide = Widen(*text);
    // With DT_CALCRECT nothing is drawn: r comes back holding the text's single-line extent.
    DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    needed = std::max<int>(needed, r.right - r.left);
  }
  SelectObject(dc, old);
  ReleaseDC(dialog, dc);
  RECT box;
  GetWindowRect(version, &box);
  // A 300-pixel line in a 250-pixel version control gives grow = 300 + 4 - 250 = 54; a line that
  // already fits returns here untouched.
  const int grow = needed + 4 - (box.right - box.left);
  if (grow <= 0) return;
  for (HWND text : {version, copyright}) {
    RECT r;
    GetWindowRect(text, &r);
    SetWindowPos(text, nullptr, 0, 0, r.right - r.left + grow, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
  }
  RECT button;
  GetWindowRect(ok, &button);
  // Converts screen coordinates to the dialog's client ones, which SetWindowPos expects for a
  // child window.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&button), 2);
  SetWindowPos(ok, nullptr, button.left + grow, button.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  RECT frame;
  GetWindowRect(dialog, &frame);
  // The box widens by grow but moves left by half of it, staying roughly centred: with grow 54 it
  // moves 27 pixels left.
  SetWindowPos(dialog, nullptr, frame.left - grow / 2, frame.top, frame.right - frame.left + grow,
               frame.bottom - frame.top, SWP_NOZORDER);
}

}  // namespace kv
