#pragma once
// The double-click range page (dialog 133): trackbar, two-character edit box, "Default"
// and the preview area with the red circle, drawn 200 ms after the page shows.
#include "resources/StringTable.h"
#include "tabrix/ui/DblClickSetPage.h"
#include "tabrix/ui/win32/Win32PropertyPage.h"

namespace kv {

class CWin32DblClickSetPageView final : public CWin32PropertyPage {
 public:
  CWin32DblClickSetPageView(CDblClickSetPage& logic, const CStringTable& strings, bool* accepted);
  void Mirror();
  bool PreviewReady() const { return m_bPreviewReady; }

 protected:
  void OnInit() override;
  void OnActivate() override;
  void OnCommand(int id, int code) override;
  void OnHScroll(HWND control) override;
  bool OnDrawItem(const DRAWITEMSTRUCT& item) override;
  void OnTimer(UINT_PTR id) override;

 private:
  void OnEditChanged();

  CDblClickSetPage& m_logic;
  const CStringTable& m_strings;
  bool m_bLockTipsAdded = false;  // activation comes at every visit
  bool m_bPreviewReady = false;
  bool m_bSettingText = false;  // our own SetWindowText raises EN_CHANGE too
};

}  // namespace kv
