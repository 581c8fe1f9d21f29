#pragma once
// The sensor window (dialog 102): connect, disconnect, calibration panel, clear and exit
// buttons, the log list, the hidden debug controls and the about entry of its system
// menu; mirrors CSensorWindow and runs its timers as window timers.
#include <memory>

#include "optrim/ui/MessageBoxHost.h"
#include "optrim/ui/SensorWindow.h"
#include "optrim/ui/win32/Win32Dialog.h"

namespace kv {

struct OptrimContext;

class CWin32TevraDlg final : public CWin32Dialog, public SensorWindowView {
 public:
  // Private message of this window: disconnect (posted when the device was lost).
  static constexpr UINT MSG_DISCONNECT = 0x83E9;

  CWin32TevraDlg(OptrimContext& context, OptrimHost& host);
  ~CWin32TevraDlg() override;

  bool Start();
  CSensorWindow& Logic() { return *m_pLogic; }

  void Changed() override;
  void StartTimer(int id, uint32_t ms) override;
  void StopTimer(int id) override;
  void PostDisconnect() override;

 protected:
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void InitControls();
  void OnCommand(int id);
  void ShowAbout();

  OptrimContext& m_context;
  OptrimHost& m_host;
  std::unique_ptr<COwnedMessageBoxes> m_pBoxes;
  std::unique_ptr<CSensorWindow> m_pLogic;
  size_t m_uShownLines = 0;
  bool m_bWaitCursor = false;
  HCURSOR m_hRestoreCursor = nullptr;
};

}  // namespace kv
