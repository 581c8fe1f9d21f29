#pragma once
// One tool tip window for a dialog's controls. A control the machine policy greys gets
// no mouse messages of its own, so its tip is tied to its rectangle on the dialog, which
// receives them instead.
#include <windows.h>

#include <string>

namespace kv {

class CWin32ToolTips {
 public:
  CWin32ToolTips() = default;
  ~CWin32ToolTips();
  CWin32ToolTips(const CWin32ToolTips&) = delete;
  CWin32ToolTips& operator=(const CWin32ToolTips&) = delete;

  void Create(HWND dialog);
  // The tip of an enabled control, shown while the pointer rests on it.
  void Add(HWND control, const std::string& text);
  // The tip of a greyed control, shown over its place on the dialog.
  void AddDisabled(HWND control, const std::string& text);
  HWND Window() const { return m_hTips; }

 private:
  HWND m_hDialog = nullptr;
  HWND m_hTips = nullptr;
};

}  // namespace kv
