/*
 * Builds and runs the modal property sheet over the pages the logic lists. The constructor creates
 * one view per listed page, all pointing at the shared m_bAccepted, and for code page 936 or 950
 * also creates the sheet's font. Run collects each view's PROPSHEETPAGEA in the logic's order and
 * publishes itself through t_pShowing so that SheetCallback can find it. At PSCB_INITIALIZED the
 * callback records the sheet window, hides Apply, moves the buttons and hands out the font. Once
 * PropertySheetA returns, the logic's OnOk runs only if some page received PSN_APPLY.
 */
#include "tabrix/ui/win32/Win32PropSetSheetView.h"

#include <commctrl.h>
#include <prsht.h>

#include <vector>

#include "tabrix/ui/win32/Win32DblClickIntervalSetPageView.h"
#include "tabrix/ui/win32/Win32DblClickSetPageView.h"
#include "tabrix/ui/win32/Win32PenButtonSetPageView.h"
#include "tabrix/ui/win32/Win32Text.h"

namespace kv {

namespace {
// The sheet being shown: its callback gets no pointer of ours, and one sheet runs at a time.
thread_local CWin32PropSetSheetView* t_pShowing = nullptr;
constexpr int ID_APPLY = 0x3021;  // the sheet's Apply button
}  // namespace

CWin32PropSetSheetView::CWin32PropSetSheetView(CPropSetSheet& logic, const CStringTable& strings,
                                               uint32_t oemCodePage)
    : m_logic(logic), m_sCaption(strings.Get(CPropSetSheet::CAPTION_ID)) {
  if (oemCodePage == 936 || oemCodePage == 950) {
    HDC screen = GetDC(nullptr);
    // Converts tenths of a point to pixels: 720 is 72 points per inch times 10. For example, 80
    // tenths at 96 dpi gives -MulDiv(80, 96, 720) = -11, since 10.67 rounds up. The negative value
    // asks for character height rather than cell height.
    const int height = -MulDiv(CPropSetSheet::FONT_POINT_TENTHS, GetDeviceCaps(screen, LOGPIXELSY), 720);
    ReleaseDC(nullptr, screen);
    m_hFont = CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                          Widen(strings.Get(CPropSetSheet::FONT_FACE_ID)).c_str());
  }
  for (CPropSetSheet::Page page : logic.Pages()) {
    switch (page) {
      case CPropSetSheet::RANGE_PAGE:
        m_pRange = std::make_unique<CWin32DblClickSetPageView>(*logic.RangePage(), strings, &m_bAccepted);
        break;
      case CPropSetSheet::SPEED_PAGE:
        m_pSpeed = std::make_unique<CWin32DblClickIntervalSetPageView>(*logic.SpeedPage(), strings,
                                                                       &m_bAccepted);
        break;
      case CPropSetSheet::OPERATION_PAGE:
        m_pOperation = std::make_unique<CWin32PenButtonSetPageView>(logic.OperationPage(), strings,
                                                                    &m_bAccepted);
        break;
    }
  }
}

CWin32PropSetSheetView::~CWin32PropSetSheetView() {
  if (m_hFont) DeleteObject(m_hFont);
}

bool CWin32PropSetSheetView::Run(HWND parent) {
  std::vector<PROPSHEETPAGEA> pages;
  for (CPropSetSheet::Page page : m_logic.Pages()) {
    switch (page) {
      // Relies on Pages() returning the same list the constructor saw, because the constructor
      // built a view only for each listed kind.
      case CPropSetSheet::RANGE_PAGE: pages.push_back(m_pRange->Describe()); break;
      case CPropSetSheet::SPEED_PAGE: pages.push_back(m_pSpeed->Describe()); break;
      case CPropSetSheet::OPERATION_PAGE: pages.push_back(m_pOperation->Describe()); break;
    }
  }
  PROPSHEETHEADERA header{};
  header.dwSize = sizeof header;
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW | PSH_NOCONTEXTHELP | PSH_USECALLBACK;
  header.hwndParent = parent;
  header.pszCaption = m_sCaption.c_str();
  header.nPages = static_cast<UINT>(pages.size());
  header.nStartPage = 0;
  header.ppsp = pages.data();
  header.pfnCallback = &CWin32PropSetSheetView::SheetCallback;
  // Reset so that an earlier run's OK does not carry over; any page sets it again on PSN_APPLY.
  m_bAccepted = false;
  // The font must reach the pages before PropertySheetA creates them, because each page applies it
  // in WM_INITDIALOG. Views for kinds the logic did not list are null and are skipped.
  for (CWin32PropertyPage* page : {static_cast<CWin32PropertyPage*>(m_pRange.get()),
                                   static_cast<CWin32PropertyPage*>(m_pSpeed.get()),
                                   static_cast<CWin32PropertyPage*>(m_pOperation.get())})
    if (page) page->UseFont(m_hFont);
  // Saving and restoring the pointer lets a sheet opened inside another on this thread hand the
  // outer sheet's pointer back when it closes.
  CWin32PropSetSheetView* outer = t_pShowing;
  t_pShowing = this;
  const INT_PTR result = PropertySheetA(&header);
  t_pShowing = outer;
  // The sheet window no longer exists once PropertySheetA has returned.
  m_hSheet = nullptr;
  // A negative result means PropertySheetA failed. Cancel leaves m_bAccepted false, so in both
  // cases the logic stores nothing.
  if (result < 0 || !m_bAccepted) return false;
  m_logic.OnOk();
  return true;
}

int CALLBACK CWin32PropSetSheetView::SheetCallback(HWND sheet, UINT message, LPARAM) {
  if (message == PSCB_INITIALIZED && t_pShowing) {
    t_pShowing->m_hSheet = sheet;
    t_pShowing->LayOutButtons();
    t_pShowing->GiveFont();
  }
  return 0;
}

void CWin32PropSetSheetView::GiveFont() {
  if (!m_hFont) return;
  // The frame is not redrawn here; each child window (the tab control, the buttons and any page
  // already created) redraws with the new font.
  SendMessageW(m_hSheet, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), FALSE);
  for (HWND c = GetWindow(m_hSheet, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), TRUE);
}

void CWin32PropSetSheetView::LayOutButtons() {
  HWND apply = GetDlgItem(m_hSheet, ID_APPLY);
  if (apply) ShowWindow(apply, SW_HIDE);
  if (m_logic.Layout() != CPropSetSheet::OK_ONLY) return;
  // OK alone takes the place of Cancel at the right edge.
  HWND ok = GetDlgItem(m_hSheet, IDOK), cancel = GetDlgItem(m_hSheet, IDCANCEL);
  RECT place;
  GetWindowRect(cancel, &place);
  // Converts the rectangle from screen to sheet-client coordinates; a RECT is laid out as two
  // POINTs in a row.
  MapWindowPoints(nullptr, m_hSheet, reinterpret_cast<POINT*>(&place), 2);
  ShowWindow(cancel, SW_HIDE);
  // OK is only moved, never resized: it keeps its own size and takes Cancel's top-left corner.
  SetWindowPos(ok, nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace kv
