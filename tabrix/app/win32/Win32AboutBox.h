#pragma once
// The version box on Windows (dialog 300): the program's icon, "<name> Version <version>
// (64bit)" and the copyright line from the version record, and OK. The texts are the
// logic's; the box grows so that neither line is cut off.
#include <windows.h>

#include <string>

#include "tabrix/ui/AboutDlg.h"

namespace kv {

class CWin32AboutBox {
 public:
  CWin32AboutBox(const CAboutDlg& logic, std::string okText) : m_logic(logic), m_sOkText(std::move(okText)) {}
  // Modal; returns when OK (or Esc, or the close box) ends it.
  void Run(HWND owner);

 private:
  static INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  void OnInit(HWND dialog);
  void FitTexts(HWND dialog);

  const CAboutDlg& m_logic;
  std::string m_sOkText;
  HICON m_hIcon = nullptr;
};

}  // namespace kv
