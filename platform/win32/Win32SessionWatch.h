#pragma once
// Power and session notifications on Windows: WM_POWERBROADCAST (suspend, resume) and
// WM_WTSSESSION_CHANGE, which needs WTSRegisterSessionNotification from "wtsapi32.dll",
// loaded at run time (a system without it still gets the power messages). Both are
// broadcasts: the window must be a hidden top-level one. Handlers run on its thread.
#include <windows.h>

#include <functional>

#include "platform/win32/MessageWindow.h"

namespace kv {

class CWin32SessionWatch {
 public:
  struct Handlers {
    std::function<void(bool suspending)> m_sleep;
    std::function<void(bool active)> m_active;  // our session gained / lost the console
    std::function<void(bool logon)> m_session;  // logon / logoff
  };

  CWin32SessionWatch(CMessageWindow& window, Handlers handlers);
  ~CWin32SessionWatch();
  CWin32SessionWatch(const CWin32SessionWatch&) = delete;
  CWin32SessionWatch& operator=(const CWin32SessionWatch&) = delete;

  // True when session changes were registered for.
  bool SessionNotifications() const { return m_bRegistered; }

 private:
  bool OnPower(WPARAM event);
  bool OnSession(WPARAM event);

  CMessageWindow& m_window;
  Handlers m_handlers;
  HMODULE m_hWtsApi = nullptr;
  bool m_bRegistered = false;
  bool m_bSuspended = false;  // a resume is told once, however many resume events come
  int m_iPowerHandler = 0;
  int m_iSessionHandler = 0;
};

}  // namespace kv
