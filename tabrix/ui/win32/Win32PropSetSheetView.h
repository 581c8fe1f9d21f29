#pragma once
// The property sheet (PropertySheetA, caption 57670): one page per page the logic holds,
// OK and Cancel at the right (OK alone in the OK-only layout), no Apply. OK runs the
// pages' OK once the sheet has closed; Cancel stores nothing.
#include <windows.h>

#include <memory>

#include "resources/StringTable.h"
#include "tabrix/ui/PropSetSheet.h"

namespace kv {

class CWin32DblClickIntervalSetPageView;
class CWin32DblClickSetPageView;
class CWin32PenButtonSetPageView;

class CWin32PropSetSheetView {
 public:
  // oemCodePage: the system's (GetOEMCP); with a Chinese one (936, 950) the sheet and its
  // pages take the 8-point font of string 57730, whose letters the template's font lacks.
  CWin32PropSetSheetView(CPropSetSheet& logic, const CStringTable& strings, uint32_t oemCodePage = GetOEMCP());
  ~CWin32PropSetSheetView();
  CWin32PropSetSheetView(const CWin32PropSetSheetView&) = delete;
  CWin32PropSetSheetView& operator=(const CWin32PropSetSheetView&) = delete;

  // Modal; true when OK was pressed (the pages have stored and sent by then).
  bool Run(HWND parent);
  // The sheet's window while Run shows it.
  HWND Sheet() const { return m_hSheet; }

  CWin32DblClickSetPageView* RangeView() const { return m_pRange.get(); }
  CWin32DblClickIntervalSetPageView* SpeedView() const { return m_pSpeed.get(); }
  CWin32PenButtonSetPageView* OperationView() const { return m_pOperation.get(); }

 private:
  static int CALLBACK SheetCallback(HWND sheet, UINT message, LPARAM lParam);
  void LayOutButtons();
  void GiveFont();

  CPropSetSheet& m_logic;
  std::string m_sCaption;
  bool m_bAccepted = false;
  HFONT m_hFont = nullptr;  // only for a Chinese code page
  HWND m_hSheet = nullptr;
  std::unique_ptr<CWin32DblClickSetPageView> m_pRange;
  std::unique_ptr<CWin32DblClickIntervalSetPageView> m_pSpeed;
  std::unique_ptr<CWin32PenButtonSetPageView> m_pOperation;
};

}  // namespace kv
