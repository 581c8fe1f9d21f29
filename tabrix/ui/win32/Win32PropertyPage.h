#pragma once
// A property page from a dialog template: builds the PROPSHEETPAGEA the sheet needs and
// hands the page's messages to the view that derives from it. OK on the sheet sets the
// shared "accepted" flag; the pages' logic then stores after the sheet has closed.
#include <windows.h>
#include <prsht.h>

#include <cstdint>
#include <string>

#include "tabrix/ui/win32/Win32ToolTips.h"

namespace kv {

class CWin32PropertyPage {
 public:
  CWin32PropertyPage(uint32_t dialogId, std::string caption, bool* accepted)
      : m_uDialogId(dialogId), m_sCaption(std::move(caption)), m_pAccepted(accepted) {}
  virtual ~CWin32PropertyPage() = default;
  CWin32PropertyPage(const CWin32PropertyPage&) = delete;
  CWin32PropertyPage& operator=(const CWin32PropertyPage&) = delete;

  // The page as PropertySheetA takes it; valid as long as this object.
  PROPSHEETPAGEA Describe();
  HWND Window() const { return m_hWnd; }
  HWND ToolTips() const { return m_tips.Window(); }
  // A font for the page and all its controls instead of the template's (null: keep it).
  void UseFont(HFONT font) { m_hFont = font; }

 protected:
  virtual void OnInit() = 0;
  // The page became the current one.
  virtual void OnActivate() {}
  virtual void OnCommand(int /*id*/, int /*code*/) {}
  virtual void OnHScroll(HWND /*control*/) {}
  virtual bool OnDrawItem(const DRAWITEMSTRUCT& /*item*/) { return false; }
  virtual void OnTimer(UINT_PTR /*id*/) {}
  virtual void OnLButtonUp(POINT /*screen*/) {}

  HWND Item(int id) const { return GetDlgItem(m_hWnd, id); }
  // Whether the screen point lies on the control.
  bool Inside(int id, POINT screen) const;

  HWND m_hWnd = nullptr;
  CWin32ToolTips m_tips;

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);

  uint32_t m_uDialogId;
  std::string m_sCaption;
  bool* m_pAccepted;
  HFONT m_hFont = nullptr;
};

}  // namespace kv
