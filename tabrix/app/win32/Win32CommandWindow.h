#pragma once
// The command window other pen programs find with FindWindowA (its class and, while the
// driver is on, its text) and talk to by setting its text: WM_SETTEXT from another
// program reaches the logic, which answers "Get PenMode" and keeps everything else out.
// A hidden top-level window: FindWindowA finds no child or message-only window.
#include <string>

#include "platform/win32/MessageWindow.h"
#include "tabrix/app/CommandWindow.h"

namespace kv {

class CWin32CommandWindow {
 public:
  CWin32CommandWindow(CCommandWindow& logic, const std::string& className);
  ~CWin32CommandWindow();
  CWin32CommandWindow(const CWin32CommandWindow&) = delete;
  CWin32CommandWindow& operator=(const CWin32CommandWindow&) = delete;

  void SetOwnText(const std::string& text);
  const std::string& OwnText() const { return m_sText; }
  HWND Handle() const { return m_window.Handle(); }

 private:
  bool OnSetText(LPARAM lParam);

  CCommandWindow& m_logic;
  CMessageWindow m_window;
  std::string m_sText;
  int m_iHandler = 0;
};

}  // namespace kv
