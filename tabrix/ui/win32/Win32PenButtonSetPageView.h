#pragma once
// The operation page (dialog 137): the seven lists, the click-range trackbar with
// "Default" and "(Recommended)" under its default position, and the touch-mode
// description. Every change goes to the logic and the lists then show what it holds (a
// declined question puts the previous item back).
#include "resources/StringTable.h"
#include "tabrix/ui/PenButtonSetPage.h"
#include "tabrix/ui/win32/Win32PropertyPage.h"

namespace kv {

class CWin32PenButtonSetPageView final : public CWin32PropertyPage {
 public:
  CWin32PenButtonSetPageView(CPenButtonSetPage& logic, const CStringTable& strings, bool* accepted);
  void Mirror();

 protected:
  void OnInit() override;
  void OnCommand(int id, int code) override;
  void OnHScroll(HWND control) override;

 private:
  void FillLists();
  void PlaceRecommended();
  void MarkLocked();

  CPenButtonSetPage& m_logic;
  const CStringTable& m_strings;
};

}  // namespace kv
