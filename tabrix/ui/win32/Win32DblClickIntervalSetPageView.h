#pragma once
// The double-click speed page (dialog 138): the "2-click auto speed" area, the trackbar
// from slow to fast, the "Double-click test" area and "Default". Clicks on the areas are
// left button releases on the page inside an area's rectangle.
#include "resources/StringTable.h"
#include "tabrix/ui/DblClickIntervalSetPage.h"
#include "tabrix/ui/win32/Win32PropertyPage.h"

namespace kv {

class CWin32DblClickIntervalSetPageView final : public CWin32PropertyPage {
 public:
  CWin32DblClickIntervalSetPageView(CDblClickIntervalSetPage& logic, const CStringTable& strings,
                                    bool* accepted);
  void Mirror();

 protected:
  void OnInit() override;
  void OnActivate() override;
  void OnCommand(int id, int code) override;
  void OnHScroll(HWND control) override;
  bool OnDrawItem(const DRAWITEMSTRUCT& item) override;
  void OnLButtonUp(POINT screen) override;

 private:
  CDblClickIntervalSetPage& m_logic;
  const CStringTable& m_strings;
  bool m_bLockTipsAdded = false;  // activation comes at every visit
};

}  // namespace kv
