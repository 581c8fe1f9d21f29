#pragma once
// The flash write's wait (dialog 510): a bar above its owner, which may be the
// always-on-top calibration screen. Between the wait's steps the window's messages are
// handled, except the user's input, so the program stays alive but nothing is started.
#include <windows.h>

#include <string>

#include "optrim/ui/FlashProgress.h"
#include "optrim/ui/win32/Win32Dialog.h"
#include "resources/StringTable.h"

namespace kv {

class CWin32FlashProgress final : public CWin32Dialog, public FlashProgress {
 public:
  CWin32FlashProgress(HWND owner, const CStringTable& strings);
  ~CWin32FlashProgress() override;

  void Show(uint32_t doneMs, uint32_t totalMs) override;
  void Hide() override;

 protected:
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  static void PumpWithoutInput();
  void FitText();

  HWND m_hOwner;
  std::string m_sText;
  std::string m_sTitle;
};

}  // namespace kv
